/*
 * Checks the peak search from its setting texts to the slots, markers, labels and measurement text
 * it leaves in a trace. A search scans for candidates, keeps the strongest in at most 50 slots
 * sorted by level, and draws markers on as many as the marker count asks for. Bad width or delta
 * text stops it before the trace changes, while a bad marker count stops it after the slots are
 * filled. ReferenceCandidates restates the scan rule in plain form, and a test compares it with
 * the real scan over many noisy traces.
 */
#include "TraceFixture.h"
#include "core/NumberFormat.h"

#include "analysis/PeakSearch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace QV {
namespace {

using fixture::Floor;
using fixture::MakeTrace;
using fixture::MarkedPoints;
using fixture::Slots;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Width and delta go in as raw text, since the search parses them itself; the marker count is
// parsed here, and its failure shows up later as the outcome BadMarkerCount.
PeakSearchInputs Inputs(const char *width, const char *delta, const char *markers)
{
    PeakSearchInputs in;
    in.peakWidthText = QString::fromLatin1(width);
    in.peakDeltaText = QString::fromLatin1(delta);
    in.markers = QV::ParseWholeNumber(QString::fromLatin1(markers));
    in.spanHz = 1000;
    in.locale = QLocale::c();
    return in;
}

// Peaks every `spacing` points, the j-th at level(j).
std::vector<double> PeakComb(int count, int spacing, double (*level)(int))
{
    // The spare spacing at the end keeps the last peak away from the edge, where the scan finds
    // nothing: 60 peaks 10 apart end at point 600 of 610.
    std::vector<double> levels(static_cast<std::size_t>((count + 1) * spacing), -100.0);
    for (int j = 0; j < count; ++j) {
        levels[static_cast<std::size_t>((j + 1) * spacing)] = level(j);
    }
    return levels;
}

struct PeakCase {
    std::string name;
    std::vector<double> levels;
    const char *width;
    const char *delta;
    const char *markers;
    std::vector<int> held; // expected occupied slots after the search, in slot order
    // Counted before the cut to the marker count, so it can exceed the number of held slots:
    // MarkerCountZero finds 2 and holds none.
    int candidates;
};

class PeakRules : public ::testing::TestWithParam<PeakCase> {};

TEST_P(PeakRules, SlotsAndMarkersFollowTheScan)
{
    const PeakCase &c = GetParam();
    TraceStore store = MakeTrace(c.levels);
    PeakSearch search;
    const PeakSearchResult r = search.FindPeaks(store, Inputs(c.width, c.delta, c.markers));

    ASSERT_EQ(r.outcome, PeakSearchOutcome::Complete);
    EXPECT_EQ(r.candidates, c.candidates);
    EXPECT_THAT(Slots(store), ElementsAreArray(c.held));
    EXPECT_EQ(r.shown, static_cast<int>(c.held.size()));
    // The occupied slots form one run from slot 0.
    for (std::size_t s = c.held.size(); s < store.ps.size(); ++s) {
        EXPECT_EQ(store.ps[s], -1) << "slot " << s;
    }
    // The slots are in level order but MarkedPoints reports in index order, so the expectation is
    // sorted on a copy.
    std::vector<int> expectedMarked = c.held;
    std::sort(expectedMarked.begin(), expectedMarked.end());
    EXPECT_THAT(MarkedPoints(store), ElementsAreArray(expectedMarked));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Half the width, rounded down, bounds the scan. Width 20 on 20 points leaves no position, on 21
// points just point 10. Width 8 compares three points on each side, and after a peak at 10 the
// scan goes on at 19, which is why 18 is missed and 19 found. Delta must be exceeded: on a -100 dB
// floor with delta 10, -90 fails and -89.5 passes.
INSTANTIATE_TEST_SUITE_P(
    Table, PeakRules,
    ::testing::Values(
        PeakCase{"WidthBelowFourComparesNoNeighbours", Floor(40, {{10, -10.0}}), "3", "0", "4", {}, 0},
        PeakCase{"TraceNotLongerThanWidth", Floor(20, {{10, -10.0}}), "20", "5", "4", {}, 0},
        PeakCase{"OneScanPositionWhenOnePointLonger", Floor(21, {{10, -10.0}}), "20", "5", "4", {10}, 1},
        PeakCase{"EdgesAreNeverPeaks", Floor(30, {{1, -10.0}, {28, -10.0}}), "4", "5", "4", {}, 0},
        PeakCase{"PlateauGivesItsLeftPoint", Floor(40, {{10, -50.0}, {11, -50.0}}), "8", "5", "4", {10}, 1},
        // Point 9 fails its right-side delta; point 10 then has an equal level on its left.
        PeakCase{"EqualLevelOnTheLeftBlocks",
                 Floor(40, {{9, -50.0}, {10, -50.0}, {11, -52.0}, {12, -52.0}}),
                 "8",
                 "5",
                 "4",
                 {},
                 0},
        PeakCase{"LeftDeltaIsStrict", Floor(40, {{10, -90.0}, {11, -101.0}}), "4", "10", "4", {}, 0},
        PeakCase{"RightDeltaIsStrict", Floor(40, {{9, -101.0}, {10, -90.0}}), "4", "10", "4", {}, 0},
        PeakCase{"DeltaJustExceeded", Floor(40, {{10, -89.5}}), "4", "10", "4", {10}, 1},
        PeakCase{"PeakCloserThanWidthPlusOneIsSkipped",
                 Floor(40, {{10, -50.0}, {18, -40.0}}),
                 "8",
                 "5",
                 "4",
                 {10},
                 1},
        PeakCase{"PeakWidthPlusOneApartIsFound",
                 Floor(40, {{10, -50.0}, {19, -40.0}}),
                 "8",
                 "5",
                 "4",
                 {19, 10},
                 2},
        PeakCase{"EqualLevelsKeepLowerIndexFirst",
                 Floor(40, {{10, -50.0}, {25, -50.0}}),
                 "8",
                 "5",
                 "4",
                 {10, 25},
                 2},
        // Levels are compared in single precision, where these two are equal.
        PeakCase{"LevelsEqualInSinglePrecision",
                 Floor(40, {{10, -50.0000001}, {25, -50.0}}),
                 "8",
                 "5",
                 "4",
                 {10, 25},
                 2},
        PeakCase{"NaNNeighbourIsIgnored", Floor(40, {{9, kNaN}, {10, -50.0}}), "8", "5", "4", {10}, 1},
        PeakCase{"NaNLevelIsNoPeak", Floor(40, {{10, kNaN}}), "8", "5", "4", {}, 0},
        PeakCase{"MarkerCountZero", Floor(40, {{10, -50.0}, {25, -40.0}}), "8", "5", "0", {}, 2},
        PeakCase{
            "MarkerCountAboveCandidates", Floor(40, {{10, -50.0}, {25, -40.0}}), "8", "5", " 8", {25, 10}, 2},
        PeakCase{"MarkerCountCutsToStrongest",
                 Floor(60, {{10, -50.0}, {25, -40.0}, {40, -45.0}}),
                 "8",
                 "5",
                 "2",
                 {25, 40},
                 3},
        PeakCase{"MarkerCountAboveSlotsIsLimited", Floor(40, {{10, -50.0}}), "8", "5", "60", {10}, 1},
        PeakCase{"NegativeMarkerCountShowsNone", Floor(40, {{10, -50.0}}), "8", "5", "-3", {}, 1},
        PeakCase{"NegativeWidthSearchesNothing", Floor(40, {{10, -50.0}}), "-8", "5", "4", {}, 0},
        PeakCase{"BlanksAndSignAccepted", Floor(40, {{10, -50.0}}), " +8 ", " 5", "4 ", {10}, 1}),
    [](const auto &p) { return p.param.name; });

// The rule as written: a candidate is above every other level of its window (at or above those to its
// right), and delta above the lowest on each side; after one, the scan skips the width.
std::vector<int> ReferenceCandidates(const std::vector<double> &levels, int width, double delta)
{
    // Narrowing to float matches the search, which compares levels in single precision; in double,
    // nearly equal levels would be ordered differently.
    std::vector<float> level(levels.begin(), levels.end());
    std::vector<int> out;
    const auto n = static_cast<std::int64_t>(level.size());
    // Integer division gives 4 and 5 the same window, and 20 and 21 as well, but the skip after a
    // candidate still uses the full width.
    const std::int64_t half = width / 2;
    // The header has no step because the body moves on by one point or by the width plus one.
    for (std::int64_t i = half; i < n - half;) {
        // With half below 2 the inner loop does not run. The minimums then stay at 1000, which no
        // level in these traces exceeds, so small widths find nothing.
        float leftMin = 1000.0f, rightMin = 1000.0f, leftMax = -1000.0f, rightMax = -1000.0f;
        // The bound is strict, so the point at distance `half` is not compared: width 4 looks at
        // one neighbour on each side.
        for (std::int64_t j = 1; j < half; ++j) {
            const float l = level[static_cast<std::size_t>(i - j)];
            const float r = level[static_cast<std::size_t>(i + j)];
            // The new level stands on the left of each comparison, so a NaN compares false and the
            // old extreme stays. Swapping the branches would let NaN spread into the result.
            leftMin = l < leftMin ? l : leftMin;
            leftMax = l > leftMax ? l : leftMax;
            rightMin = r < rightMin ? r : rightMin;
            rightMax = r > rightMax ? r : rightMax;
        }
        const float y = level[static_cast<std::size_t>(i)];
        const double yd = y;
        // A tie is allowed on the right but not on the left, so a plateau gives its leftmost
        // point. A NaN level fails the comparisons and is no candidate. The maximums start at
        // -1000, so a level of exactly -1000 fails on the left side and -999 can pass.
        if (yd > leftMin + delta && yd > rightMin + delta && y >= rightMax && y > leftMax) {
            out.push_back(static_cast<int>(i));
            // Width 8 and a candidate at 10 continue at 19.
            i += width + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// Noisy traces with ties, NaN levels and levels at and below the window's -1000 dB start.
TEST(PeakSearch, ScanFindsExactlyTheCandidatesOfTheRule)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Edges no noise reaches: a point at the window's start level, one just above it, a NaN top.
    std::vector<std::vector<double>> traces{{-1200, -1200, -1000, -1200, -1200, -1200, -999, -1200, -1200},
                                            {-70, -70, nan, -70, -70, -60, -70, -70}};
    // The fixed seed makes the noise the same in each run, so a failing trace number can be
    // reproduced. The unsigned arithmetic below wraps around by definition.
    unsigned seed = 7;
    for (int t = 0; t < 40; ++t) {
        // The reference is used within this round only; the next emplace_back may move the vectors
        // and leave it dangling. Lengths run from 500 to 1943 points.
        std::vector<double> &levels = traces.emplace_back(500 + 37 * t);
        for (double &l : levels) {
            seed = seed * 1103515245u + 12345u;
            // Takes 15 bits from the upper half, since the low bits of such a generator repeat
            // after short periods.
            const unsigned r = (seed >> 16) & 0x7fff;
            // Gives levels from -60 to -28.5 dB.
            l = -60.0 + static_cast<double>(r % 64) / 2.0; // half-dB steps: many equal neighbours
            if (r % 97 == 0)
                l = nan;
            else if (r % 89 == 0)
                l = (r & 1) ? -1000.0 : -1200.0;
            else if (r % 83 == 0)
                l = 10.0; // a carrier
        }
    }
    for (std::size_t t = 0; t < traces.size(); ++t) {
        // Widths 0 to 3 compare no neighbours, while the pairs 4 and 5, and 20 and 21, share a
        // window but skip differently.
        for (const char *width : {"0", "1", "2", "3", "4", "5", "20", "21"}) {
            // With delta 0 a point that is level with its whole right side fails; with -5 it can
            // pass, which tests the tie rule apart from the delta rule.
            for (const char *delta : {"0", "3", "20", "-5"}) {
                TraceStore store = MakeTrace(traces[t]);
                PeakSearch search;
                search.FindPeaks(store, Inputs(width, delta, "4"));
                // Compares the whole list in scan order, not just the four strongest that keep a
                // marker.
                EXPECT_EQ(search.candidates(),
                          ReferenceCandidates(traces[t], std::atoi(width), std::atof(delta)))
                    << "trace " << t << " width " << width << " delta " << delta;
            }
        }
    }
}

TEST(PeakSearch, MoreThanFiftyCandidatesKeepTheFiftyHighest)
{
    // Levels rise with the index, so the slots must hold the last 50 peaks, highest first.
    TraceStore store = MakeTrace(PeakComb(60, 10, [](int j) { return -80.0 + j; }));
    PeakSearch search;
    const PeakSearchResult r = search.FindPeaks(store, Inputs("4", "5", "50"));

    EXPECT_EQ(r.candidates, 60);
    EXPECT_EQ(r.shown, 50);
    for (int s = 0; s < 50; ++s) {
        // Slot 0 holds point 600 and slot 49 point 110. As each new peak is higher than those
        // before it, it has to go to the front and push the lowest one out of the full slots.
        EXPECT_EQ(store.ps[static_cast<std::size_t>(s)], (60 - s) * 10) << "slot " << s;
    }
}

TEST(PeakSearch, CandidateEqualToLowestOfFullSlotsStaysOut)
{
    // 50 falling peaks, then one equal to the lowest of them: it must not displace it.
    std::vector<double> levels = PeakComb(51, 10, [](int j) { return -10.0 - j; });
    // The 50th peak, at point 500, has -10 - 49 = -59 dB, so this one now ties with it instead of
    // lying 1 dB lower.
    levels[510] = -59.0;
    TraceStore store = MakeTrace(levels);
    PeakSearch search;
    const PeakSearchResult r = search.FindPeaks(store, Inputs("4", "5", "50"));

    EXPECT_EQ(r.candidates, 51);
    EXPECT_EQ(store.ps[48], 490);
    EXPECT_EQ(store.ps[49], 500);
}

TEST(PeakSearch, LongTraceWithNarrowWidthKeepsEveryCandidate)
{
    // Far more candidates than slots, and more than any fixed-size list would hold.
    std::vector<double> levels(100'000, -100.0);
    // The spacing of 5 is the width of 4 plus one, so after each peak the scan lands exactly on
    // the next. The peaks run from 5 to 99'990, which makes 19'998.
    for (std::size_t i = 5; i + 5 < levels.size(); i += 5) {
        levels[i] = -50.0 - static_cast<double>(i % 7);
    }
    TraceStore store = MakeTrace(levels);
    PeakSearch search;
    const PeakSearchResult r = search.FindPeaks(store, Inputs("4", "5", "4"));

    EXPECT_EQ(r.candidates, 19'998);
    EXPECT_EQ(search.candidates().size(), 19'998u);
    EXPECT_EQ(r.shown, 4);
    // A level of -50 needs an index divisible by both 5 and 7, hence steps of 35; among equal
    // levels the lower index comes first.
    EXPECT_THAT(Slots(store), ElementsAre(35, 70, 105, 140)); // level -50, in index order
}

TEST(PeakSearch, ASecondSearchRemovesTheOldMarkers)
{
    TraceStore store = MakeTrace(Floor(60, {{10, -50.0}, {40, -40.0}}));
    PeakSearch search;
    search.FindPeaks(store, Inputs("8", "5", "4"));
    ASSERT_THAT(MarkedPoints(store), ElementsAre(10, 40));

    store.Measurement.points[40].y = -100.0;
    // Point 40 is back on the floor and 25 is now the highest, so a marker left on 40 could only
    // come from the first search.
    store.Measurement.points[25].y = -30.0;
    search.FindPeaks(store, Inputs("8", "5", "4"));
    EXPECT_THAT(MarkedPoints(store), ElementsAre(10, 25));
    EXPECT_EQ(store.Measurement.points[40].markerSize, 8); // removal keeps the size
}

TEST(PeakSearch, NegativeWidthStillRemovesOldMarkers)
{
    TraceStore store = MakeTrace(Floor(60, {{10, -50.0}, {40, -40.0}}));
    PeakSearch search;
    search.FindPeaks(store, Inputs("8", "5", "4"));
    // -1 is a valid whole number, so the search completes with no peaks instead of reporting a bad
    // width, and an empty result still clears what was drawn.
    const PeakSearchResult r = search.FindPeaks(store, Inputs("-1", "5", "4"));

    EXPECT_EQ(r.outcome, PeakSearchOutcome::Complete);
    EXPECT_THAT(Slots(store), IsEmpty());
    EXPECT_THAT(MarkedPoints(store), IsEmpty());
}

struct BadTextCase {
    const char *width;
    const char *delta;
    PeakSearchOutcome outcome;
};

class BadSettingText : public ::testing::TestWithParam<BadTextCase> {};

TEST_P(BadSettingText, WidthOrDeltaFailsBeforeAnythingChanges)
{
    TraceStore store = MakeTrace(Floor(60, {{10, -50.0}, {40, -40.0}}));
    PeakSearch search;
    search.FindPeaks(store, Inputs("8", "5", "4"));
    // Taken after a first successful search, so there are filled slots and drawn markers that a
    // failing search could damage.
    const auto slotsBefore = store.ps;
    const auto revisionBefore = store.revision();
    store.Measurement.points[25].y = -10.0; // a new peak that must not be looked at

    const PeakSearchResult r = search.FindPeaks(store, Inputs(GetParam().width, GetParam().delta, "4"));
    EXPECT_EQ(r.outcome, GetParam().outcome);
    EXPECT_EQ(store.ps, slotsBefore);
    // An unchanged revision means the failed search made no recorded change; the direct write to
    // point 25 does not count as one.
    EXPECT_EQ(store.revision(), revisionBefore);
    EXPECT_THAT(MarkedPoints(store), ElementsAre(10, 40));
}

// Both settings must be whole numbers, so 8.5 and 2.5 fail, as does a width too large for the
// number type. Marker counts are absent because they fail at a later stage.
INSTANTIATE_TEST_SUITE_P(Table, BadSettingText,
                         ::testing::Values(BadTextCase{"abc", "5", PeakSearchOutcome::BadPeakWidth},
                                           BadTextCase{"8.5", "5", PeakSearchOutcome::BadPeakWidth},
                                           BadTextCase{"", "5", PeakSearchOutcome::BadPeakWidth},
                                           BadTextCase{"99999999999", "5", PeakSearchOutcome::BadPeakWidth},
                                           BadTextCase{"8", "x", PeakSearchOutcome::BadPeakDelta},
                                           BadTextCase{"8", "2.5", PeakSearchOutcome::BadPeakDelta}));

TEST(PeakSearch, BadMarkerCountLeavesSlotsFilledAndNothingDrawn)
{
    TraceStore store =
        MakeTrace(Floor(80, {{10, -50.0}, {25, -40.0}, {40, -45.0}, {55, -60.0}, {70, -30.0}}));
    PeakSearch search;
    search.FindPeaks(store, Inputs("8", "5", "1"));
    ASSERT_THAT(MarkedPoints(store), ElementsAre(70));

    const PeakSearchResult r = search.FindPeaks(store, Inputs("8", "5", "four"));
    EXPECT_EQ(r.outcome, PeakSearchOutcome::BadMarkerCount);
    // The five peaks stand in level order from -30 to -60 dB. The slot count is thus no measure of
    // what is drawn, and code that lists markers has to check the marker style as well.
    EXPECT_THAT(Slots(store), ElementsAre(70, 25, 40, 10, 55)); // not cut to any count
    EXPECT_THAT(MarkedPoints(store), IsEmpty());
    EXPECT_TRUE(r.measurementText.isEmpty());
}

TEST(PeakSearch, LabelsUseTheReferenceAndTheMeasurementIsRebuilt)
{
    // Point 10 is 90 + 10 * 0.5 = 95 MHz and point 30 is 105 MHz.
    TraceStore store = MakeTrace(Floor(60, {{10, -40.25}, {30, -20.5}}), 90.0, 0.5);
    PeakSearchInputs in = Inputs("8", "5", "4");
    in.spanHz = 30'000'000; // 0.5 MHz per point: roundFreq keeps whole 100 kHz
    in.measurement.minMax = true;
    PeakSearch search;
    const PeakSearchResult r = search.FindPeaks(store, in);

    // The highest peak is the reference and shows its own level; the other shows -40.25 - (-20.5)
    // = -19.75 dBc. Its frequency stays absolute under the default delta settings.
    EXPECT_EQ(store.Measurement.points[30].label, "105MHz : -20.50dB");
    EXPECT_EQ(store.Measurement.points[10].label, "95MHz : -19.75dBc");
    EXPECT_EQ(r.measurementText, "Min=-100.00dB, Max=-20.50dB, Range=79.50dB");

    // With no measurement chosen, the text of the previous search must not be left over.
    in.measurement = {};
    EXPECT_TRUE(search.FindPeaks(store, in).measurementText.isEmpty());
}

// The check a chained start relies on says exactly what the search itself will say.
TEST(PeakSearch, CheckInputsAgreesWithTheSearch)
{
    // One row for each outcome, and a last one where a negative width with blanks and a count of 0
    // are both accepted.
    const struct {
        const char *width, *delta, *markers;
    } cases[] = {{"8", "5", "4"}, {"x", "5", "4"}, {"8", "", "4"}, {"8", "5", "four"}, {" -1 ", "5", "0"}};
    for (const auto &c : cases) {
        TraceStore store = MakeTrace(Floor(60, {{10, -40.25}, {30, -20.5}}), 90.0, 0.5);
        const PeakSearchInputs in = Inputs(c.width, c.delta, c.markers);
        PeakSearch search;
        // CheckInputs sees just the inputs and no trace, so a caller can learn the outcome before
        // starting a search. A fresh trace and search for each row keep the rows independent.
        EXPECT_EQ(PeakSearch::CheckInputs(in), search.FindPeaks(store, in).outcome)
            << c.width << " " << c.delta << " " << c.markers;
    }
}

} // namespace
} // namespace QV
