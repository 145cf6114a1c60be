/*
 * Checks ChangeBetween, which compares two marks of a trace and answers whether nothing, a range
 * of points or everything may need redrawing. The parameterised table feeds it hand-written marks
 * and pins the exact answer for each. The randomised test takes marks from a real TraceStore
 * before and after a batch of changes, then uses a copy of the points to confirm that those
 * outside a reported range kept their values.
 */
#include "ui/chart/TraceChanges.h"

#include "sweep/TraceStore.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using QV::ChangeBetween;
using QV::TraceChange;
using QV::TraceMark;
using Kind = QV::TraceChange::Kind;

// The name becomes the test's suffix, so it must be unique and use only letters, digits or
// underscores. The range is half-open: last is one past the final point that may differ.
struct MarkCase {
    const char *name;
    TraceMark drawn; // revision, storage revision, fill, size
    TraceMark now;
    Kind kind;
    int first;
    int last;
};

class ChangeBetweenMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ChangeBetweenMarks, NamesThePointsThatMayDiffer)
{
    const MarkCase &c = GetParam();
    const TraceChange change = ChangeBetween(c.drawn, c.now);
    EXPECT_EQ(change.kind, c.kind);
    // Other kinds carry no range to check, so the zeros in their rows are only fillers.
    if (c.kind == Kind::Points) {
        EXPECT_EQ(change.first, c.first);
        EXPECT_EQ(change.last, c.last);
    }
}

// A range is expected when the revision grew by exactly the number of readings: 7 to 40 is 33
// steps, as is a fill going from 40 to 73. A fill that drops gives a range only if the drawn sweep
// was complete; 290 to 5 is Everything although its 15 revisions match 10 + 5 readings.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeBetweenMarks,
    ::testing::Values(
        MarkCase{"Unchanged", {7, 2, 40, 300}, {7, 2, 40, 300}, Kind::None, 0, 0},
        MarkCase{"ReadingsMidSweep", {7, 2, 40, 300}, {40, 2, 73, 300}, Kind::Points, 40, 73},
        MarkCase{"LastReadingsOfASweep", {7, 2, 290, 300}, {17, 2, 300, 300}, Kind::Points, 290, 300},
        MarkCase{"NewSweepOverACompleteOne", {7, 2, 300, 300}, {12, 2, 5, 300}, Kind::Points, 0, 5},
        // One more revision than readings: a marker, a load, anything else.
        MarkCase{"ReadingsAndAnotherChange", {7, 2, 40, 300}, {41, 2, 73, 300}, Kind::Everything, 0, 0},
        MarkCase{"TouchWithoutReadings", {7, 2, 300, 300}, {8, 2, 300, 300}, Kind::Everything, 0, 0},
        MarkCase{"SweepRestartedBeforeItsEnd", {7, 2, 40, 300}, {12, 2, 5, 300}, Kind::Everything, 0, 0},
        MarkCase{"WrapPastTheEnd", {7, 2, 290, 300}, {22, 2, 5, 300}, Kind::Everything, 0, 0},
        MarkCase{"StoredTraceChanged", {7, 2, 40, 300}, {8, 3, 40, 300}, Kind::Everything, 0, 0},
        MarkCase{"NewPointCount", {7, 2, 300, 300}, {8, 3, 1000, 1000}, Kind::Everything, 0, 0},
        MarkCase{"AnotherStore", {70, 2, 40, 300}, {8, 2, 40, 300}, Kind::Everything, 0, 0}),
    [](const ::testing::TestParamInfo<MarkCase> &param) { return std::string(param.param.name); });

// Whatever the window does to a real store, a Points answer never leaves out a point that changed.
TEST(ChangeBetweenStores, NeverMissesAChangedPoint)
{
    QV::TraceStore store;
    store.SetPoints(200, 100'000'000, 200'000'000, false);
    QV::AccumulationContext ctx;
    ctx.minFreq = 100'000'000;
    ctx.maxFreq = 200'000'000;
    ctx.averaging = -2; // maximum hold: some readings leave a point as it was
    // The fixed seed makes a failing frame come up again on a rerun with the same standard
    // library.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> op(0, 9);
    std::uniform_int_distribution<int> readings(1, 60);
    std::uniform_real_distribution<double> level(-120.0, 0.0);
    std::uniform_int_distribution<int> index(0, 199);

    // Counts the answers that were really compared; without a minimum, a ChangeBetween that always
    // said Everything would pass.
    int pointsAnswers = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        const TraceMark drawn = TraceMark::Of(store);
        // The copy must belong to the same moment as the mark, before any step changes the store.
        const std::vector<QV::TracePoint> before = store.Measurement.points;
        // Between two frames: mostly readings, sometimes a sweep start, a marker or a load.
        for (int step = 0; step < 3; ++step) {
            switch (op(rng)) {
            case 0:
                store.measurement = 0; // a sweep start
                break;
            case 1: {
                QV::TracePoint &p = store.Measurement.points[static_cast<std::size_t>(index(rng))];
                p.markerStyle = QV::MarkerStyle::Cross;
                p.label = QStringLiteral("M");
                store.touch();
                break;
            }
            case 2:
                store.Measurement.points[static_cast<std::size_t>(index(rng))].y = level(rng);
                // The changed point may lie far from the fill, so the revision has to move without
                // a reading to give it away.
                store.touch();
                break;
            default:
                for (int n = readings(rng); n > 0; --n)
                    store.AddPoint(level(rng), ctx);
                break;
            }
        }
        const TraceChange change = ChangeBetween(drawn, TraceMark::Of(store));
        if (change.kind != Kind::Points)
            continue;
        ++pointsAnswers;
        for (int i = 0; i < store.size(); ++i) {
            if (i >= change.first && i < change.last)
                continue;
            const auto ui = static_cast<std::size_t>(i);
            ASSERT_EQ(store.Measurement.points[ui].y, before[ui].y) << "frame " << frame << " point " << i;
            ASSERT_EQ(store.Measurement.points[ui].x, before[ui].x) << "frame " << frame << " point " << i;
        }
    }
    // The cheap answer is the common one while readings stream in.
    EXPECT_GT(pointsAnswers, 500);
}

} // namespace
