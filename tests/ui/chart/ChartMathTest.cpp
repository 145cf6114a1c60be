/*
 * Checks the chart's pointer and axis arithmetic, including values that do not fit the result
 * type. Functions that turn MHz into whole Hz must end at the limits of 64 bits and turn NaN into
 * 0, since converting such a double directly is undefined in C++. Beyond clicks, drags and
 * readouts, the tests cover an axis range placed evenly around zero and a zoom that holds the
 * frequency under the pointer still. Most tests are tables of inputs and expected results worked
 * through in a loop.
 */
#include "ui/chart/ChartMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace QV;

TEST(ChartMath, WheelNotchesTruncateTowardZero)
{
    // One notch is 120 units. A turn of 359 has not completed its third notch and gives 2, and a
    // half turn either way gives 0.
    const struct {
        int delta, notches;
    } cases[] = {{120, 1}, {240, 2}, {-120, -1}, {60, 0}, {-60, 0}, {359, 2}, {-250, -2}};
    for (const auto &c : cases)
        EXPECT_EQ(WheelNotches(c.delta), c.notches) << c.delta;
}

TEST(ChartMath, DragDeadBandAndShift)
{
    EXPECT_FALSE(DragShift(100.0, 100.0005));
    EXPECT_FALSE(DragShift(100.0, 100.0009));
    ASSERT_TRUE(DragShift(100.0, 99.5));
    // Dragging left gives a positive shift, which is what the axis must move by to follow the
    // pointer.
    EXPECT_DOUBLE_EQ(*DragShift(100.0, 99.5), 0.5);
    EXPECT_EQ(DragCenterHz(0.5, 300.5), 150'500'000);
    // Truncated, not rounded, to whole Hz.
    EXPECT_EQ(DragCenterHz(100.0000001, 100.0000028), 100'000'001);
    // An axis no center can take gives a center every box refuses, never undefined behaviour.
    EXPECT_EQ(DragCenterHz(1e300, 1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(DragCenterHz(-1e300, -1e300), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(DragCenterHz(std::nan(""), 1.0), 0);
}

TEST(ChartMath, ReadoutIndexInsideRangeOnly)
{
    // The index is the share of the range below the cursor times the point count, cut to a whole
    // number: (250 - 100) / 300 * 300 = 150. The upper end belongs to no point, and NaN and
    // far-off cursors give no index.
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
        {std::nan(""), 100'000'000, 400'000'000, 300, std::nullopt},
        {1e300, 100'000'000, 400'000'000, 300, std::nullopt},
        // The last point even where the product rounds up to the point count.
        {std::nextafter(999.999999, 0.0), -1'000'000'000, 999'999'999, 300, 299},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadoutIndex(c.cursor, c.minF, c.maxF, c.points), c.index) << c.cursor;
}

TEST(ChartMath, ReadoutTextTruncatesLevelToWholeDb)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The level is cut to a 32-bit whole number before it is written with three zeros. Levels
    // beyond that type stop at its ends, 2147483647 and -2147483648, while NaN and the infinities
    // are written as words because no whole number stands for them.
    const struct {
        double cursor, level;
        QLocale::Language language;
        const char *text;
    } cases[] = {
        {250.0, -87.6, QLocale::C, "250MHz : -87.000dB"},
        {123.4, -0.4, QLocale::C, "123.4MHz : 0.000dB"},
        {123.4, -12.9, QLocale::German, "123,4MHz : -12,000dB"},
        // Levels a stored file can bring in through Subtract.
        {100.0, std::nan(""), QLocale::C, "100MHz : NaNdB"},
        {100.0, inf, QLocale::C, "100MHz : InfinitydB"},
        {100.0, -inf, QLocale::C, "100MHz : -InfinitydB"},
        {100.0, 1e300, QLocale::C, "100MHz : 2147483647.000dB"},
        {100.0, -1e300, QLocale::German, "100MHz : -2147483648,000dB"},
        {100.0, 2147483647.9, QLocale::C, "100MHz : 2147483647.000dB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadoutText(c.cursor, c.level, QLocale(c.language)), QString::fromLatin1(c.text)) << c.text;
}

TEST(ChartMath, PointMenuCenters)
{
    // For Left the center is saved + span / 2: 900 + 150 = 1050 MHz. Right takes the half span
    // off, and an odd span loses its half Hz first. The last two rows show the saved value at the
    // limit of the type and as NaN.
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
        {PointMenuTarget::Center, 1e300, 50'000'000, std::numeric_limits<std::int64_t>::max()},
        {PointMenuTarget::Center, std::nan(""), 50'000'000, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PointMenuCenterHz(c.target, c.saved, c.span), c.center);
}

TEST(ChartMath, DoubleClickCenter)
{
    EXPECT_EQ(DoubleClickCenterHz(300'000'000, false), 150'000'000);
    // With the flag set the result is 300,000,000 / 100; without it, a frequency of 1 Hz halves to
    // 0.
    EXPECT_EQ(DoubleClickCenterHz(300'000'000, true), 3'000'000);
    EXPECT_EQ(DoubleClickCenterHz(1, false), 0);
}

TEST(ChartMath, SymmetricLevelRangeHoldsEveryFiniteLevel)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // The top is the largest finite distance from zero, rounded up to a multiple of ten and never
    // below 10: 57.3 gives 60 and 10.01 gives 20, while an exact 60 stays. Lists that are empty or
    // hold only NaN fall back to 10.
    const struct {
        std::string name;
        std::vector<double> levels;
        double top;
    } cases[] = {
        {"Empty", {}, 10},
        {"Small", {0.0, -3.0, 2.5}, 10},
        {"ExactTen", {-10.0, 10.0}, 10},
        {"JustAboveTen", {10.01}, 20},
        {"NegativeSide", {5.0, -57.3}, 60},
        {"ExactSixty", {-60.0}, 60},
        {"PositiveSide", {61.0, -2.0}, 70},
        {"NonFiniteIgnored", {nan, inf, -inf, -25.0}, 30},
        {"OnlyNaN", {nan}, 10},
        {"Huge", {1e300}, 1e300},
    };
    for (const auto &c : cases) {
        const LevelAxis axis = SymmetricLevelRange(c.levels);
        EXPECT_EQ(axis.maximum, c.top) << c.name;
        EXPECT_EQ(axis.minimum, -c.top) << c.name;
    }
    // Trace points are measured by their y alone; -71 is farther from zero than 3 and gives 80 on
    // both sides.
    std::vector<TracePoint> points(2);
    points[0].y = -71.0;
    points[1].y = 3.0;
    EXPECT_EQ(SymmetricLevelRange(points), (LevelAxis{80, -80}));
}

TEST(ChartMath, ZoomAtPointerKeepsThePointedFrequencyInPlace)
{
    constexpr std::int64_t maxSpan = 1'000'000'000;
    // Each notch halves or doubles the span, and the pointer's distance from the center scales
    // with it. With the center at 150 MHz, a span of 300 MHz and the pointer at 250 MHz, one notch
    // in halves the distance from 100 to 50 and gives 250 - 50 = 200 MHz. One notch out doubles it
    // to 200 and gives 50 MHz.
    const struct {
        std::string name;
        std::int64_t center, span;
        double pointer;
        int notches;
        std::int64_t newCenter, newSpan;
    } cases[] = {
        {"InAtCenter", 150'000'000, 300'000'000, 150.0, -1, 150'000'000, 150'000'000},
        {"InRightOfCenter", 150'000'000, 300'000'000, 250.0, -1, 200'000'000, 150'000'000},
        {"OutRightOfCenter", 150'000'000, 300'000'000, 250.0, 1, 50'000'000, 600'000'000},
        {"InTwice", 150'000'000, 300'000'000, 0.0, -2, 37'500'000, 75'000'000},
        {"InAtLeftEdge", 150'000'000, 300'000'000, 0.0, -1, 75'000'000, 150'000'000},
        {"OutAtRightEdge", 150'000'000, 300'000'000, 300.0, 1, 0, 600'000'000},
        // Beyond the range the pointer counts as the nearer end; NaN as the center.
        {"PointerBeyond", 150'000'000, 300'000'000, 900.0, -1, 225'000'000, 150'000'000},
        {"PointerNaN", 150'000'000, 300'000'000, std::nan(""), -1, 150'000'000, 150'000'000},
        // The span box's limits end the zoom and drop the remaining notches.
        {"OutStopsAtMaximum", 150'000'000, 300'000'000, 250.0, 3, 50'000'000, 600'000'000},
        {"OutRefusedAtMaximum", 500'000'000, 1'000'000'000, 250.0, 1, 500'000'000, 1'000'000'000},
        {"InDownToZero", 100'000'000, 2, 100.000001, -3, 100'000'001, 0},
        {"ZeroSpanStays", 100'000'000, 0, 100.0, -1, 100'000'000, 0},
        {"NoNotches", 150'000'000, 300'000'000, 250.0, 0, 150'000'000, 300'000'000},
        // Halving an odd span is a whole-Hz division; the pointer still keeps its place.
        {"OddSpan", 1'000, 3, 0.0010015, -1, 1'001, 1},
    };
    for (const auto &c : cases) {
        // The last two arguments are the smallest and largest span. A notch that would pass one is
        // refused whole, not shortened: 300 MHz goes to 600 and stays there, since 1200 is above
        // the maximum of 1000. With a floor of 100 MHz, the halving from 150 to 75 is refused in
        // the same way.
        const PointerZoom zoom = ZoomAtPointer(c.center, c.span, c.pointer, c.notches, 0, maxSpan);
        EXPECT_EQ(zoom, (PointerZoom{c.newCenter, c.newSpan}))
            << c.name << ": " << zoom.centerHz << " " << zoom.spanHz;
    }
    // A span box with a floor above zero refuses the halving that would pass it.
    EXPECT_EQ(ZoomAtPointer(150'000'000, 300'000'000, 250.0, -2, 100'000'000, maxSpan),
              (PointerZoom{200'000'000, 150'000'000}));
}

} // namespace
