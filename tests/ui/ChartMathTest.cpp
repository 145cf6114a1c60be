/*
 * Checks the arithmetic behind mouse actions on a chart, with plain numbers and no widget. Wheel
 * turns become notches, drags and clicks become center frequencies, and a cursor position becomes
 * a point index and a readout text. Positions go in as MHz and centers come out as whole Hz.
 */
#include "ui/ChartMath.h"

#include <gtest/gtest.h>

namespace {

using namespace QV;

TEST(ChartMath, WheelNotchesTruncateTowardZero)
{
    const struct {
        int delta, notches;
    } cases[] = {{120, 1}, {240, 2}, {-120, -1}, {60, 0}, {-60, 0}, {359, 2}, {-250, -2}};
    for (const auto &c : cases)
        EXPECT_EQ(WheelNotches(c.delta), c.notches) << c.delta;
}

TEST(ChartMath, DragDeadBandAndShift)
{
    // Moves below 0.001 MHz give no shift, so a click with a trembling hand does not drag. The
    // shift is the first position minus the second: 100 - 99.5 = 0.5.
    EXPECT_FALSE(DragShift(100.0, 100.0005));
    EXPECT_FALSE(DragShift(100.0, 100.0009));
    ASSERT_TRUE(DragShift(100.0, 99.5));
    EXPECT_DOUBLE_EQ(*DragShift(100.0, 99.5), 0.5);
    EXPECT_EQ(DragCenterHz(0.5, 300.5), 150'500'000);
    // Truncated, not rounded, to whole Hz.
    EXPECT_EQ(DragCenterHz(100.0000001, 100.0000028), 100'000'001);
}

TEST(ChartMath, ReadoutIndexInsideRangeOnly)
{
    // The range holds its low end but not its high end. 250 MHz lies half-way, so 0.5 * 300 gives
    // index 150; 399.999 gives 299.999, cut to 299.
    const struct {
        double cursor;
        std::int64_t minF, maxF;
        int points;
        std::optional<int> index;
    } cases[] = {
        {250.0, 100'000'000, 400'000'000, 300, 150},
        {100.0, 100'000'000, 400'000'000, 300, 0},
        {400.0, 100'000'000, 400'000'000, 300, std::nullopt},
        {99.9, 100'000'000, 400'000'000, 300, std::nullopt},
        {399.999, 100'000'000, 400'000'000, 300, 299},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadoutIndex(c.cursor, c.minF, c.maxF, c.points), c.index) << c.cursor;
}

TEST(ChartMath, ReadoutTextTruncatesLevelToWholeDb)
{
    const QLocale c(QLocale::C);
    EXPECT_EQ(ReadoutText(250.0, -87.6, c), QStringLiteral("250MHz : -87.000dB"));
    // A level between -1 and 0 is cut to zero and must not keep its minus sign.
    EXPECT_EQ(ReadoutText(123.4, -0.4, c), QStringLiteral("123.4MHz : 0.000dB"));
    const QLocale german(QLocale::German);
    EXPECT_EQ(ReadoutText(123.4, -12.9, german), QStringLiteral("123,4MHz : -12,000dB"));
}

TEST(ChartMath, PointMenuCenters)
{
    // Left puts the saved frequency at the left edge, so the center is 100 MHz + 25 MHz = 125 MHz;
    // Right subtracts instead. Half of an odd span is cut: 3 / 2 = 1 Hz, giving 999,999.
    const struct {
        PointMenuTarget target;
        double saved;
        std::int64_t span, center;
    } cases[] = {
        {PointMenuTarget::Left, 100.0, 50'000'000, 125'000'000},
        {PointMenuTarget::Center, 100.0, 50'000'000, 100'000'000},
        {PointMenuTarget::Right, 100.0, 50'000'000, 75'000'000},
        {PointMenuTarget::Left, 900.0, 300'000'000, 1'050'000'000},
        {PointMenuTarget::Right, 1.0, 3, 999'999},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PointMenuCenterHz(c.target, c.saved, c.span), c.center);
}

TEST(ChartMath, DoubleClickCenter)
{
    EXPECT_EQ(DoubleClickCenterHz(300'000'000, false), 150'000'000);
    // The flag picks a hundredth of the frequency instead of half of it.
    EXPECT_EQ(DoubleClickCenterHz(300'000'000, true), 3'000'000);
    EXPECT_EQ(DoubleClickCenterHz(1, false), 0);
}

} // namespace
