/*
 * Checks how a sweep trace is laid out, filled and cleared. SetPoints puts two parallel series,
 * Storage and Measurement, on one frequency grid in MHz. AddPoint then takes one reading at a time
 * at the fill index `measurement`, and an AccumulationContext decides how that reading is combined
 * with the level already there. A freshly laid trace rests at points + 1, where readings are
 * dropped, so the accumulation tests set the index to 0 before they add anything.
 */
#include "sweep/TraceStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

int HighestRandom()
{
    // Scaled by 2^-15 this is just below one, so the lowest start level is about -99.997 and never
    // -100.
    return 32767;
}
int LowestRandom()
{
    // Zero gives a start level of exactly 0, the upper end of the range.
    return 0;
}

TEST(SetPointsTest, SpreadsPointsLinearlyAndStopsOneStepBelowTheStop)
{
    // The log scale must not change the grid: both passes expect the same linear positions.
    for (bool logScale : {false, true}) {
        QV::TraceStore store;
        store.SetPoints(1000, 100'000'000, 200'000'000, logScale);
        ASSERT_EQ(store.size(), 1000);
        ASSERT_EQ(store.Storage.points.size(), 1000u);
        // The step is 100 MHz / 1000 = 0.1 MHz, so point 500 is at 150 and the last at 100 + 999 *
        // 0.1 = 199.9. No point falls on the stop frequency.
        EXPECT_DOUBLE_EQ(store.Measurement.points.front().x, 100.0);
        EXPECT_DOUBLE_EQ(store.Measurement.points[500].x, 150.0);
        EXPECT_DOUBLE_EQ(store.Measurement.points.back().x, 199.9);
        // Exact equality on purpose: a level in one series is combined with the level at the same
        // index in the other.
        for (int i = 0; i < store.size(); ++i)
            ASSERT_EQ(store.Storage.points[i].x, store.Measurement.points[i].x) << i;
    }
}

TEST(SetPointsTest, LeavesAFreshTraceWithNothingBeingFilled)
{
    QV::TraceStore store;
    // Stale values, so that the checks below prove a reset and not just the defaults of a new
    // store.
    store.ps.fill(7);
    store.Storage.visible = true;
    store.SetPoints(300, 0, 20'000'000, false);
    EXPECT_EQ(store.mPoints, 300);
    // points + 1 means that no sweep is filling the trace.
    EXPECT_EQ(store.measurement, 301);
    EXPECT_FALSE(store.Storage.visible);
    EXPECT_TRUE(store.Measurement.visible);
    EXPECT_NEAR(store.Measurement.points.back().x, 19.9333333333333, 1e-12);
    for (int slot : store.ps)
        EXPECT_EQ(slot, -1);
    for (int i = 0; i < store.size(); ++i) {
        const double y = store.Measurement.points[i].y;
        // The levels are random here, so only their range can be checked: 0 is possible, -100 is
        // not.
        EXPECT_TRUE(y <= 0.0 && y > -100.0) << y;
        EXPECT_EQ(store.Storage.points[i].y, 0.0);
        EXPECT_TRUE(store.Measurement.points[i].label.isEmpty());
    }
}

TEST(SetPointsTest, StartLevelsAreTheRandomValueScaledByTwoToTheMinusFifteen)
{
    QV::TraceStore store;
    store.SetPoints(3, 0, 3, false, &HighestRandom);
    EXPECT_DOUBLE_EQ(store.Measurement.points[0].y, -3276700.0 / 32768.0);
    store.SetPoints(3, 0, 3, false, &LowestRandom);
    EXPECT_EQ(store.Measurement.points[2].y, 0.0);
}

TEST(SetPointsTest, CountsOutsideTheAnalyzersRangeAreClampedInsteadOfExhaustingMemory)
{
    QV::TraceStore store;
    // The last count is the largest 32-bit int, to which adding one would overflow. The count must
    // be clamped before the resting index is derived from it.
    for (const int points : {QV::kMaxPoints + 1, 999'999'999, 2'147'483'647}) {
        store.SetPoints(points, 0, 300'000'000, false);
        EXPECT_EQ(store.mPoints, QV::kMaxPoints) << points;
        EXPECT_EQ(store.size(), QV::kMaxPoints) << points;
        EXPECT_EQ(store.measurement, QV::kMaxPoints + 1) << points;
    }
    // A negative count gives an empty trace.
    store.SetPoints(-3, 0, 300'000'000, false);
    EXPECT_EQ(store.size(), 0);
}

TEST(SetPointsTest, ClearEmptiesBothSeriesButKeepsTheCounts)
{
    QV::TraceStore store;
    store.SetPoints(10, 0, 10, false);
    store.ps[0] = 3;
    // Taken after SetPoints, so the comparison sees only what Clear adds.
    const auto before = store.revision();
    store.Clear();
    EXPECT_EQ(store.size(), 0);
    EXPECT_TRUE(store.Storage.points.empty());
    EXPECT_EQ(store.ps[0], -1);
    // After Clear mPoints still says 10 while size() says 0, so loops over the points must be
    // bounded by size().
    EXPECT_EQ(store.mPoints, 10);
    EXPECT_EQ(store.measurement, 11);
    EXPECT_GT(store.revision(), before);
}

// A ten-point trace over 0 .. 10 MHz with a known level at point 0, and a sweep in progress there.
class AccumulationTest : public testing::Test {
protected:
    void SetUp() override
    {
        store.SetPoints(10, 0, 10'000'000, false, &LowestRandom);
        // SetPoints leaves the index at 11, where AddPoint would change nothing.
        store.measurement = 0;
    }
    QV::TraceStore store;
    // Covers the same span as the grid, with averaging, precharging and subtraction off.
    QV::AccumulationContext ctx{0, 10'000'000, false, 0, false, false};
};

struct AccumulationCase {
    const char *name;
    // A positive N averages with weight 1/N, 0 replaces the level, -1 holds the minimum and -2 the
    // maximum.
    int averaging;
    bool precharging;
    bool subtract;
    // Level already in Measurement when the reading arrives.
    double stored;
    // Level in Storage, taken off the reading only when subtract is set.
    double storage;
    double reading;
    double expected;
};

class AccumulationRuleTest : public AccumulationTest, public testing::WithParamInterface<AccumulationCase> {};

TEST_P(AccumulationRuleTest, CombinesTheReadingWithTheStoredLevel)
{
    const AccumulationCase &c = GetParam();
    store.Measurement.points[0].y = c.stored;
    store.Storage.points[0].y = c.storage;
    ctx.averaging = c.averaging;
    ctx.precharging = c.precharging;
    ctx.subtract = c.subtract;
    store.AddPoint(c.reading, ctx);
    const double y = store.Measurement.points[0].y;
    // NaN compares unequal even to itself, so it needs its own check.
    if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(y)) << y;
    else
        EXPECT_DOUBLE_EQ(y, c.expected);
    // The index moves on by one whichever rule was applied.
    EXPECT_EQ(store.measurement, 1);
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// With N = 4 the new level is (-80 * 3 - 60) / 4 = -75. In both NaN rows the stored value stays,
// as a comparison with NaN is false. Precharging switches off averaging and holds but not
// subtraction: -70 - -50 = -20 in the last row, in spite of the averaging of 8.
INSTANTIATE_TEST_SUITE_P(
    Table, AccumulationRuleTest,
    testing::Values(AccumulationCase{"off", 0, false, false, -80, 0, -60, -60},
                    AccumulationCase{"average4", 4, false, false, -80, 0, -60, -75},
                    AccumulationCase{"average2", 2, false, false, -80, 0, -60, -70},
                    AccumulationCase{"minHoldEqual", -1, false, false, -70, 0, -70, -70},
                    AccumulationCase{"minHoldLower", -1, false, false, -70, 0, -75, -75},
                    AccumulationCase{"minHoldHigher", -1, false, false, -75, 0, -65, -75},
                    AccumulationCase{"maxHoldHigher", -2, false, false, -70, 0, -65, -65},
                    AccumulationCase{"maxHoldLower", -2, false, false, -65, 0, -75, -65},
                    AccumulationCase{"minHoldNaNReading", -1, false, false, -70, 0, nan, -70},
                    AccumulationCase{"maxHoldNaNStored", -2, false, false, nan, 0, -70, nan},
                    AccumulationCase{"prechargingAverage", 4, true, false, -80, 0, -60, -60},
                    AccumulationCase{"prechargingMinHold", -1, true, false, -80, 0, -60, -60},
                    AccumulationCase{"subtract", 0, false, true, -80, -50, -70, -20},
                    // subtraction comes first: (-80 * 3 + (-70 - -50)) / 4
                    AccumulationCase{"subtractThenAverage", 4, false, true, -80, -50, -70, -65},
                    AccumulationCase{"subtractThenMaxHold", -2, false, true, -30, -50, -70, -20},
                    AccumulationCase{"subtractWhilePrecharging", 8, true, true, -80, -50, -70, -20}),
    [](const testing::TestParamInfo<AccumulationCase> &param) { return param.param.name; });

TEST_F(AccumulationTest, FillIndexRestsPastTheEndAfterTheLastPoint)
{
    // The last reading takes the index from 9 to 11, not to 10, so a finished sweep rests at the
    // same value as a fresh trace.
    for (int i = 0; i < 10; ++i)
        store.AddPoint(-50.0 - i, ctx);
    EXPECT_EQ(store.measurement, 11);
    EXPECT_DOUBLE_EQ(store.Measurement.points[9].y, -59.0);
    const auto revision = store.revision();
    // One reading too many must change neither a level nor the revision.
    store.AddPoint(0.0, ctx);
    EXPECT_EQ(store.measurement, 11);
    EXPECT_EQ(store.revision(), revision);
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(store.Measurement.points[i].y, -50.0 - i);
}

TEST_F(AccumulationTest, FewerReadingsLeaveTheRestUntouched)
{
    // Start levels near -100 cannot be mistaken for the readings of -10.
    store.SetPoints(10, 0, 10'000'000, false, &HighestRandom);
    const double oldY = store.Measurement.points[5].y;
    const double oldX = store.Measurement.points[5].x;
    store.measurement = 0;
    // The context now spans another range than the grid. A reading moves its own point there, 50 +
    // 2 * 1 = 52 MHz for point 2, while Storage keeps its old position.
    ctx.minFreq = 50'000'000;
    ctx.maxFreq = 60'000'000;
    for (int i = 0; i < 3; ++i)
        store.AddPoint(-10.0, ctx);
    EXPECT_EQ(store.measurement, 3);
    EXPECT_DOUBLE_EQ(store.Measurement.points[2].x, 52.0);
    EXPECT_EQ(store.Measurement.points[5].y, oldY);
    EXPECT_EQ(store.Measurement.points[5].x, oldX);
    EXPECT_DOUBLE_EQ(store.Storage.points[2].x, 2.0);
}

TEST_F(AccumulationTest, ZeroSpanPlacesReadingsAtTheirIndex)
{
    // Without a span there is no frequency step, so x counts readings instead.
    ctx.minFreq = ctx.maxFreq = 100'000'000;
    for (bool logScale : {false, true}) {
        ctx.logScale = logScale;
        store.measurement = 0;
        for (int i = 0; i < 4; ++i)
            store.AddPoint(-10.0, ctx);
        // A logarithmic axis has no zero, so the first point gets a tiny positive position.
        EXPECT_EQ(store.Measurement.points[0].x, logScale ? 1e-7 : 0.0);
        EXPECT_EQ(store.Measurement.points[1].x, 1.0);
        EXPECT_EQ(store.Measurement.points[3].x, 3.0);
    }
}

TEST_F(AccumulationTest, ReadingsAreIgnoredOnAnEmptyTrace)
{
    store.Clear();
    // Index 0 would be a valid place to write if the series were not empty; the index still
    // advances.
    store.measurement = 0;
    store.AddPoint(-10.0, ctx);
    EXPECT_EQ(store.measurement, 1);
    EXPECT_EQ(store.size(), 0);
}

} // namespace
