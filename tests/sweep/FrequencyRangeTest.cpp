/*
 * Checks the arithmetic that turns the span and center boxes, which hold decimal MHz, into whole
 * Hz, sweep bounds, axis limits and a title text. The conversion tests drive boxes from
 * MakeSpinBox, so a box's own range takes part in the results, while the SetBounds tests fill a
 * plain input struct. Table-driven tests stream the input into the failure message, which
 * identifies the failing row. The tests share no state, since each builds its own boxes or input.
 */
#include "sweep/FrequencyRange.h"
#include "core/SpinBoxTable.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct GuardCase {
    double x;
    bool logScale;
    double expected;
};

TEST(GuardTest, KeepsLogarithmicValuesPositive)
{
    // NaN compares false with every number, so a plain "x below the limit" check would let it
    // through; the last row requires it to end at 1e-7 like the negative values.
    const GuardCase cases[] = {{-5, true, 1e-7}, {0, true, 1e-7},
                               {0.5, true, 0.5}, {-5, false, -5},
                               {0, false, 0},    {std::numeric_limits<double>::quiet_NaN(), true, 1e-7}};
    for (const GuardCase &c : cases)
        EXPECT_EQ(QV::Guard(c.x, c.logScale), c.expected) << c.x << " log " << c.logScale;
}

struct RoundCase {
    double f;
    std::int64_t span;
    int points;
    double expected;
};

TEST(RoundFreqTest, CutsTowardZeroToThePowerOfTenBelowTheStep)
{
    // A 1 Hz step is the exception to "strictly below": the unit stays 1 Hz. A zero span has no
    // power of ten below its step, so the frequency must come back unchanged.
    const RoundCase cases[] = {
        {123.456789, 300'000'000, 300, 123.4},   // step 1 MHz -> 100 kHz
        {123.456789, 1'000'000, 1000, 123.4567}, // step 1 kHz -> 100 Hz
        {123.456789, 1'000, 1000, 123.456789},   // step 1 Hz -> 1 Hz
        {123.456789, 50'000, 1000, 123.45678},   // step 50 Hz -> 10 Hz
        {123.456789, 100'000, 1000, 123.45678},  // step 100 Hz -> 10 Hz, strictly below
        {123.456789, 101'000, 1000, 123.4567},   // step 101 Hz -> 100 Hz
        {-123.456789, 300'000'000, 300, -123.4}, // toward zero
        {123.456789, 0, 300, 123.456789},
    };
    for (const RoundCase &c : cases)
        EXPECT_NEAR(QV::roundFreq(c.f, c.span, c.points), c.expected, 1e-9) << c.span << "/" << c.points;
}

} // namespace

namespace {

using QV::Decimal;

TEST(RangeConversionTest, MHzBecomesHzThroughDoubleCutTowardZero)
{
    QV::DecimalField span = QV::MakeSpinBox(QV::SpinBox::spanFreqBox);
    // The arguments are digits and number of decimals, so this is 1.001 MHz. The nearest double
    // times a million falls just short of 1,001,000, and the cut makes it 1,000,999.
    ASSERT_TRUE(span.set(Decimal::exact(1001, 3)));
    EXPECT_EQ(QV::GetSpan(span), 1'000'999);
    ASSERT_TRUE(span.set(Decimal::exact(300)));
    EXPECT_EQ(QV::GetSpan(span), 300'000'000);
}

TEST(RangeConversionTest, SetCenterHoldsHalfAHzMoreAndReadsBackExactly)
{
    QV::DecimalField center = QV::MakeSpinBox(QV::SpinBox::centerFreqBox);
    // Half a Hz is added before storing, giving 100.0000005 MHz. A double slightly below the true
    // value then still cuts to the right Hz, and the box's three shown decimals hide the extra.
    ASSERT_TRUE(QV::SetCenter(center, 100'000'000));
    EXPECT_EQ(center.value(), Decimal::exact(1000000005, 7));
    EXPECT_EQ(center.text(QLocale::c(), false).toStdString(), "100.000");
    EXPECT_EQ(QV::GetCenter(center), 100'000'000);

    std::vector<std::int64_t> samples{0, 1, 2, 999, 1'000'000, 433'800'001, 999'999'999};
    // Growing by about seven each time (1, 10, 73, 514) covers all magnitudes below 1 GHz with few
    // samples.
    for (std::int64_t f = 1; f < 1'000'000'000; f = f * 7 + 3)
        samples.push_back(f);
    // Two thousand neighbouring values around the box's initial 150 MHz catch a rounding error
    // that hits only single Hz values.
    for (std::int64_t f = 149'999'000; f < 150'001'000; ++f)
        samples.push_back(f);
    // Negative centers read back unchanged too (they used to drift by 1 Hz per round trip).
    for (std::int64_t f : {-1LL, -2LL, -999LL, -1'000'000LL, -433'800'001LL, -999'999'999LL})
        samples.push_back(f);
    for (std::int64_t f : samples) {
        ASSERT_TRUE(QV::SetCenter(center, f)) << f;
        ASSERT_EQ(QV::GetCenter(center), f);
    }
    // The half Hz puts 1000 MHz itself just beyond the box's range.
    EXPECT_FALSE(QV::SetCenter(center, 1'000'000'000));
}

TEST(RangeConversionTest, OutOfRangeValuesAreRefusedAndTheBoxKeepsItsValue)
{
    QV::DecimalField span = QV::MakeSpinBox(QV::SpinBox::spanFreqBox);
    ASSERT_TRUE(QV::SetSpan(span, 600'000'000));
    EXPECT_FALSE(QV::IncSpan(span));
    EXPECT_EQ(QV::GetSpan(span), 600'000'000);
    EXPECT_TRUE(QV::DecSpan(span));
    EXPECT_EQ(QV::GetSpan(span), 300'000'000);
    EXPECT_TRUE(QV::IncSpan(span));
    EXPECT_EQ(QV::GetSpan(span), 600'000'000);

    QV::DecimalField center = QV::MakeSpinBox(QV::SpinBox::centerFreqBox);
    EXPECT_FALSE(QV::SetCenter(center, -1'000'000'001));
    // A new center box starts at 150 MHz, so this value shows that the refused call changed
    // nothing.
    EXPECT_EQ(QV::GetCenter(center), 150'000'000);
}

TEST(RangeConversionTest, DecSpanAtOneHzGivesZero)
{
    QV::DecimalField span = QV::MakeSpinBox(QV::SpinBox::spanFreqBox);
    ASSERT_TRUE(QV::SetSpan(span, 1));
    EXPECT_EQ(QV::GetSpan(span), 1);
    // Half of 1 Hz is cut to zero. Zero is a valid span and halving it again succeeds, so the
    // result stays there.
    ASSERT_TRUE(QV::DecSpan(span));
    EXPECT_EQ(QV::GetSpan(span), 0);
    ASSERT_TRUE(QV::DecSpan(span));
    EXPECT_EQ(QV::GetSpan(span), 0);
}

// Center, span, start and stop are in Hz, while xMin and xMax are axis limits in MHz, or point
// numbers when the span is zero.
struct BoundsCase {
    const char *name;
    std::int64_t center;
    std::int64_t span;
    bool logScale;
    std::int64_t minFreq;
    std::int64_t maxFreq;
    bool xLog;
    double xMin;
    double xMax;
};

TEST(SetBoundsTest, StartStopAndXAxis)
{
    // On a logarithmic axis the center is the geometric mean of start and stop: 50 times 450 is
    // 150 squared. A start of 0 has no logarithm, so those rows fall back to a linear axis. Half
    // the span is cut to whole Hz: a span of 1 gives equal start and stop, and a span of 3 gives
    // one Hz to each side.
    const BoundsCase cases[] = {
        {"linear", 150'000'000, 300'000'000, false, 0, 300'000'000, false, 0, 300},
        {"log", 150'000'000, 300'000'000, true, 50'000'000, 450'000'000, true, 50, 450},
        {"logWideSpan", 10'000'000, 300'000'000, true, 333'333, 300'000'000, true, 0.333333, 300},
        {"logCenterZero", 0, 300'000'000, true, 0, 300'000'000, false, 0, 300},
        {"logAllZero", 0, 0, true, 0, 0, false, 0, 299},
        {"zeroSpan", 100'000'000, 0, false, 100'000'000, 100'000'000, false, 0, 299},
        {"oneHz", 100'000'000, 1, false, 100'000'000, 100'000'000, false, 100, 100},
        {"oddSpan", 100'000'000, 3, false, 99'999'999, 100'000'001, false, 99.999999, 100.000001},
    };
    for (const BoundsCase &c : cases) {
        QV::BoundsInput in;
        in.center = c.center;
        in.span = c.span;
        in.logScale = c.logScale;
        // With a zero span the x axis counts points, so 300 points run from 0 to 299.
        in.mPoints = 300;
        const QV::Bounds b = QV::SetBounds(in);
        EXPECT_EQ(b.centerFreq, c.center) << c.name;
        EXPECT_EQ(b.minFreq, c.minFreq) << c.name;
        EXPECT_EQ(b.maxFreq, c.maxFreq) << c.name;
        EXPECT_EQ(b.xLogarithmic, c.xLog) << c.name;
        EXPECT_DOUBLE_EQ(b.xMinimum, c.xMin) << c.name;
        EXPECT_DOUBLE_EQ(b.xMaximum, c.xMax) << c.name;
    }
}

TEST(SetBoundsTest, LevelAxisAndNormalizedView)
{
    QV::BoundsInput in;
    in.span = 300'000'000;
    in.maxLevel = 0;
    in.minLevel = -121;
    QV::Bounds b = QV::SetBounds(in);
    EXPECT_EQ(b.yMaximum, 0);
    EXPECT_EQ(b.yMinimum, -121);
    // Normalizing centers the range on zero: 121 dB halves to 60.5, which is cut to 60 on both
    // sides.
    in.normalized = true;
    b = QV::SetBounds(in);
    EXPECT_EQ(b.yMaximum, 60);
    EXPECT_EQ(b.yMinimum, -60);
    // Extreme level boxes: the half range is taken without overflowing.
    in.maxLevel = 2'147'483'647;
    // The literal 2147483648 does not fit an int, so the smallest value is written as a
    // subtraction.
    in.minLevel = -2'147'483'647 - 1;
    b = QV::SetBounds(in);
    EXPECT_EQ(b.yMaximum, 2'147'483'647.0);
    EXPECT_EQ(b.yMinimum, -2'147'483'647.0);
}

TEST(SetBoundsTest, CenterStepIsATenthOfTheSpanInWholeMHz)
{
    // The tenth is cut, not rounded (29,999,999 Hz gives 2), and never falls below 1 MHz, so a
    // zero span still leaves a usable step.
    const std::pair<std::int64_t, Decimal> cases[] = {
        {300'000'000, Decimal::exact(30)}, {15'000'000, Decimal::exact(1)}, {10'000'000, Decimal::exact(1)},
        {10'000'001, Decimal::exact(1)},   {29'999'999, Decimal::exact(2)}, {0, Decimal::exact(1)}};
    for (const auto &[span, step] : cases) {
        QV::BoundsInput in;
        in.span = span;
        EXPECT_EQ(QV::SetBounds(in).centerStep, step) << span;
    }
}

TEST(TitleLineTest, ConnectionCenterSpanAndMeasurement)
{
    // A fixed locale keeps the expected text independent of the machine's settings.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(QV::TitleLine(false, 150'000'000, 300'000'000, QString(), us).toStdString(),
              "NOT CONNECTED Center:150.00MHz Span:300.00MHz ");
    const QString iip3 = QStringLiteral("IIP3: 10 dBm");
    EXPECT_EQ(QV::TitleLine(true, 150'000'000, 300'000'000, iip3, us).toStdString(),
              "Center:150.00MHz Span:300.00MHz IIP3: 10 dBm");
    // Halves round up as written in decimal: 1.005 becomes 1,01 although its nearest double lies
    // slightly below 1.005.
    EXPECT_EQ(QV::TitleLine(true, 433'925'000, 1'005'000, iip3, QLocale(QLocale::German, QLocale::Germany))
                  .toStdString(),
              "Center:433,93MHz Span:1,01MHz IIP3: 10 dBm");
}

} // namespace
