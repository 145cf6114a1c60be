#include "ui/chart/ColumnEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using QV::ColumnEnvelope;
using QV::ColumnMapping;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Trace {
    std::vector<double> x;
    std::vector<double> y;
};

// The envelope recomputed the slow way: every point binned straight from the mapping.
void ExpectMatchesBruteForce(const ColumnEnvelope &envelope, const Trace &t)
{
    const ColumnMapping &m = envelope.mapping();
    ASSERT_EQ(envelope.pointCount(), static_cast<int>(t.x.size()));
    struct Expected {
        int count = 0;
        int first = -1;
        int last = -1;
        double low = 0.0;
        double high = 0.0;
    };
    std::vector<Expected> columns(static_cast<std::size_t>(m.columns + 2));
    for (std::size_t i = 0; i < t.x.size(); ++i) {
        const int c = m.columnOf(t.x[i]);
        if (c == ColumnMapping::kNoColumn || std::isnan(t.y[i]))
            continue;
        Expected &e = columns[static_cast<std::size_t>(c + 1)];
        if (e.count++ == 0) {
            e.first = static_cast<int>(i);
            e.low = e.high = t.y[i];
        }
        e.low = std::min(e.low, t.y[i]);
        e.high = std::max(e.high, t.y[i]);
        e.last = static_cast<int>(i);
    }
    for (int c = -1; c <= m.columns; ++c) {
        const Expected &e = columns[static_cast<std::size_t>(c + 1)];
        const ColumnEnvelope::Column &got = envelope.column(c);
        ASSERT_EQ(got.count, e.count) << "column " << c;
        if (e.count == 0)
            continue;
        ASSERT_EQ(got.first, e.first) << "column " << c;
        ASSERT_EQ(got.last, e.last) << "column " << c;
        ASSERT_EQ(got.lowLevel, e.low) << "column " << c;
        ASSERT_EQ(got.highLevel, e.high) << "column " << c;
        ASSERT_EQ(t.y[static_cast<std::size_t>(got.low)], e.low) << "column " << c;
        ASSERT_EQ(t.y[static_cast<std::size_t>(got.high)], e.high) << "column " << c;
    }
}

// A sweep's trace: x evenly spaced over lower .. upper (the last point one step short), random levels
// with a sprinkling of NaN.
Trace RandomTrace(std::mt19937 &rng, int points, double lower, double upper)
{
    std::uniform_real_distribution<double> level(-120.0, 0.0);
    std::uniform_int_distribution<int> gap(0, 50);
    Trace t;
    for (int i = 0; i < points; ++i) {
        t.x.push_back(lower + (upper - lower) * i / points);
        t.y.push_back(gap(rng) == 0 ? kNaN : level(rng));
    }
    return t;
}

struct RandomCase {
    int points;
    int columns;
    bool logarithmic;
};

class EnvelopeAgainstBruteForce : public ::testing::TestWithParam<RandomCase> {};

TEST_P(EnvelopeAgainstBruteForce, RebuildAndEveryUpdateMatch)
{
    const RandomCase c = GetParam();
    std::mt19937 rng(static_cast<unsigned>(c.points * 31 + c.columns));
    const double lower = c.logarithmic ? 0.1 : 100.0;
    const double upper = c.logarithmic ? 1000.0 : 400.0;
    // The axis a little wider than the trace on one side, narrower on the other, so both outside
    // columns hold points.
    const ColumnMapping mapping{lower + (upper - lower) * 0.01, upper * 1.02, c.logarithmic, c.columns};
    Trace t = RandomTrace(rng, c.points, lower, upper);
    ColumnEnvelope envelope;
    envelope.rebuild(mapping, t.x, t.y);
    ExpectMatchesBruteForce(envelope, t);

    // Readings arriving in runs, as a sweep fills the trace: levels only.
    std::uniform_real_distribution<double> level(-130.0, 10.0);
    std::uniform_int_distribution<int> runLength(1, 40);
    // On long traces every update is checked only now and then, and the last one always.
    const int checkEvery = std::max(1, c.points / 2000);
    int updates = 0;
    for (int at = 0; at < c.points;) {
        const int end = std::min(c.points, at + runLength(rng));
        for (int i = at; i < end; ++i)
            t.y[static_cast<std::size_t>(i)] = level(rng);
        envelope.update(t.x, t.y, at, end);
        if (++updates % checkEvery == 0 || end == c.points)
            ExpectMatchesBruteForce(envelope, t);
        at = end;
    }

    // A refill over a new, lower range: points leave their columns for far ones, some run out of order.
    const double shift = (upper - lower) * 0.3;
    updates = 0;
    for (int at = 0; at < c.points; at += 97) {
        const int end = std::min(c.points, at + 97);
        for (int i = at; i < end; ++i)
            t.x[static_cast<std::size_t>(i)] =
                std::max(t.x[static_cast<std::size_t>(i)] - shift, lower * 0.5);
        envelope.update(t.x, t.y, at, end);
        if (++updates % checkEvery == 0 || end == c.points)
            ExpectMatchesBruteForce(envelope, t);
    }
}

INSTANTIATE_TEST_SUITE_P(Traces, EnvelopeAgainstBruteForce,
                         ::testing::Values(RandomCase{100000, 1000, false}, RandomCase{20011, 997, false},
                                           RandomCase{5000, 1000, true}, RandomCase{3000, 77, false},
                                           RandomCase{300, 1000, false}, RandomCase{1001, 1000, false},
                                           RandomCase{2, 1, false}, RandomCase{0, 10, false}),
                         [](const ::testing::TestParamInfo<RandomCase> &param) {
                             return std::to_string(param.param.points) + "PointsIn" +
                                    std::to_string(param.param.columns) +
                                    (param.param.logarithmic ? "LogColumns" : "Columns");
                         });

struct LevelsCase {
    const char *name;
    int points;
    int columns;
    bool logarithmic;
    bool shuffled; // x in no order, so a column's points are not one run
    bool nanX;     // some points have no x at all
    bool movedFar; // one point moved to a far column before the new levels
    bool nanEnds;  // the first and last points have no x, the rest in order
};

class EnvelopeLevelsRefresh : public ::testing::TestWithParam<LevelsCase> {};

// Every sweep at a high point count brings new levels on the same x: the columns must come out as
// a fresh binning would give them.
TEST_P(EnvelopeLevelsRefresh, NewLevelsOnTheSameXMatchBruteForce)
{
    const LevelsCase c = GetParam();
    std::mt19937 rng(static_cast<unsigned>(c.points + c.columns));
    Trace t = RandomTrace(rng, c.points, c.logarithmic ? 1.0 : 100.0, c.logarithmic ? 1000.0 : 400.0);
    if (c.shuffled)
        std::shuffle(t.x.begin(), t.x.end(), rng);
    if (c.nanX) {
        for (std::size_t i = 3; i < t.x.size(); i += 17)
            t.x[i] = kNaN;
    }
    if (c.nanEnds) {
        for (std::size_t k = 0; k < 3; ++k)
            t.x[k] = t.x[t.x.size() - 1 - k] = kNaN;
    }
    const ColumnMapping mapping{c.logarithmic ? 2.0 : 110.0, c.logarithmic ? 900.0 : 390.0, c.logarithmic,
                                c.columns};
    ColumnEnvelope envelope;
    envelope.rebuild(mapping, t.x, t.y);
    if (c.movedFar) {
        t.x[t.x.size() / 3] = t.x.back();
        envelope.update(t.x, t.y, static_cast<int>(t.x.size() / 3), static_cast<int>(t.x.size() / 3) + 1);
    }
    std::uniform_real_distribution<double> level(-130.0, 10.0);
    for (int sweep = 0; sweep < 3; ++sweep) {
        for (std::size_t i = 0; i < t.y.size(); ++i)
            t.y[i] = (i + static_cast<std::size_t>(sweep)) % 23 == 0 ? kNaN : level(rng);
        ASSERT_TRUE(envelope.refreshLevels(t.y));
        ExpectMatchesBruteForce(envelope, t);
    }
    // Read point by point, every level is asked for once, in index order, as a copy made in the
    // same pass needs.
    for (double &y : t.y)
        y = level(rng);
    std::vector<int> asked;
    ASSERT_TRUE(envelope.refreshLevels(static_cast<int>(t.y.size()), [&](int i) {
        asked.push_back(i);
        return t.y[static_cast<std::size_t>(i)];
    }));
    ExpectMatchesBruteForce(envelope, t);
    ASSERT_EQ(asked.size(), t.y.size());
    for (std::size_t k = 0; k < asked.size(); ++k)
        ASSERT_EQ(asked[k], static_cast<int>(k));
    // A trace of another length is not the same x.
    t.y.push_back(-1.0);
    EXPECT_FALSE(envelope.refreshLevels(t.y));
}

INSTANTIATE_TEST_SUITE_P(
    Traces, EnvelopeLevelsRefresh,
    ::testing::Values(LevelsCase{"Dense", 100000, 1000, false, false, false, false, false},
                      LevelsCase{"Sparse", 300, 1000, false, false, false, false, false},
                      LevelsCase{"Logarithmic", 5000, 700, true, false, false, false, false},
                      LevelsCase{"Shuffled", 20000, 997, false, true, false, false, false},
                      LevelsCase{"NaNFrequencies", 5000, 100, false, false, true, false, false},
                      LevelsCase{"NaNFrequenciesAtTheEnds", 5000, 100, false, false, false, false, true},
                      LevelsCase{"PointMovedFar", 5000, 100, false, false, false, true, false}),
    [](const ::testing::TestParamInfo<LevelsCase> &param) { return std::string(param.param.name); });

struct EdgeCase {
    const char *name;
    ColumnMapping mapping;
    std::vector<double> x;
    std::vector<double> y;
    int column;   // a column to look at
    int count;    // points with a level in it
    double low;   // its lowest level
    double high;  // and highest
    int vertices; // how many points the line goes through
};

class EnvelopeEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EnvelopeEdges, ColumnHoldsExactlyItsPoints)
{
    const EdgeCase &c = GetParam();
    ColumnEnvelope envelope;
    envelope.rebuild(c.mapping, c.x, c.y);
    ExpectMatchesBruteForce(envelope, Trace{c.x, c.y});
    const ColumnEnvelope::Column &col = envelope.column(c.column);
    EXPECT_EQ(col.count, c.count);
    if (c.count > 0) {
        EXPECT_EQ(col.lowLevel, c.low);
        EXPECT_EQ(col.highLevel, c.high);
    }
    std::vector<int> vertices;
    envelope.appendVertices(c.y, vertices);
    EXPECT_EQ(static_cast<int>(vertices.size()), c.vertices);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeEdges,
    ::testing::Values(
        // Four columns of 25 units each.
        EdgeCase{
            "OnePointPerColumn", {0, 100, false, 4}, {10, 30, 60, 80}, {-1, -2, -3, -4}, 2, 1, -3, -3, 4},
        EdgeCase{"FewerPointsThanColumns", {0, 100, false, 4}, {10, 80}, {-1, -4}, 1, 0, 0, 0, 2},
        // A boundary belongs to the column on its right; the axis' upper end lies beyond the plot.
        EdgeCase{"PointOnAColumnBoundary",
                 {0, 100, false, 4},
                 {24.999, 25, 50, 100},
                 {-5, -6, -7, -8},
                 1,
                 1,
                 -6,
                 -6,
                 4},
        EdgeCase{"UpperEndIsOutside", {0, 100, false, 4}, {99, 100}, {-1, -2}, 4, 1, -2, -2, 2},
        EdgeCase{
            "NaNLevelsAreSkipped", {0, 100, false, 4}, {1, 2, 3, 4}, {kNaN, -9, kNaN, -3}, 0, 2, -9, -3, 2},
        EdgeCase{"NaNFrequencyHasNoColumn", {0, 100, false, 4}, {kNaN, 2}, {-1, -2}, 0, 1, -2, -2, 1},
        // Zero span: x is the point index, the axis 0 .. points.
        EdgeCase{"ZeroSpanIndices",
                 {0, 8, false, 4},
                 {0, 1, 2, 3, 4, 5, 6, 7},
                 {-9, -1, -5, -5, -5, -5, -5, -2},
                 0,
                 2,
                 -9,
                 -1,
                 6},
        // 1 .. 10,000 over four columns: a decade each; x <= 0 lies left of the plot.
        EdgeCase{"Logarithmic",
                 {1, 10000, true, 4},
                 {0, 0.5, 5, 9.99, 11, 20, 99, 5000},
                 {-1, -2, -3, -4, -5, -6, -7, -8},
                 0,
                 2,
                 -4,
                 -3,
                 6},
        EdgeCase{
            "LogarithmicNonPositiveIsLeft", {1, 10000, true, 4}, {-3, 0, 2}, {-1, -2, -3}, -1, 2, -2, -1, 2},
        // Many points in one column: its lowest and highest are all the line needs.
        EdgeCase{"DenseColumnKeepsItsLowestAndHighest",
                 {0, 100, false, 4},
                 {1, 2, 3, 4, 5, 6},
                 {-5, -1, -9, -4, -7, -6},
                 0,
                 6,
                 -9,
                 -1,
                 2}),
    [](const ::testing::TestParamInfo<EdgeCase> &param) { return std::string(param.param.name); });

TEST(ColumnEnvelope, OnePointCarrierAmongAHundredThousandStaysAtItsLevel)
{
    Trace t;
    for (int i = 0; i < 100000; ++i) {
        t.x.push_back(100.0 + i * 0.003);
        t.y.push_back(-100.0 - (i % 7));
    }
    t.y[61234] = -12.5;
    ColumnEnvelope envelope;
    envelope.rebuild({100.0, 400.0, false, 1000}, t.x, t.y);
    const int column = envelope.columnOfPoint(61234);
    EXPECT_EQ(envelope.column(column).highLevel, -12.5);
    std::vector<int> vertices;
    envelope.appendVertices(t.y, vertices);
    EXPECT_LE(vertices.size(), 2002u);
    EXPECT_NE(std::find(vertices.begin(), vertices.end(), 61234), vertices.end());

    // The carrier goes away again: its column falls back to the floor.
    t.y[61234] = -100.0;
    envelope.update(t.x, t.y, 61234, 61235);
    EXPECT_EQ(envelope.column(column).highLevel, -100.0);
}

TEST(ColumnEnvelope, LineThroughSparsePointsIsEveryPointInOrder)
{
    Trace t{{5, 15, 25, 35, 45}, {-1, -2, -3, -4, -5}};
    ColumnEnvelope envelope;
    envelope.rebuild({0, 40, false, 8}, t.x, t.y);
    std::vector<int> vertices;
    envelope.appendVertices(t.y, vertices);
    EXPECT_EQ(vertices, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ColumnEnvelope, VisitsThePointsOfAColumnRange)
{
    Trace t{{1, 30, 31, 60, 90}, {-1, -2, -3, -4, -5}};
    ColumnEnvelope envelope;
    envelope.rebuild({0, 100, false, 4}, t.x, t.y);
    std::vector<int> seen;
    envelope.forEachPoint(1, 2, [&](int i) { seen.push_back(i); });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // A new point count is a new trace: everything is binned again.
    t.x.push_back(95);
    t.y.push_back(-6);
    envelope.update(t.x, t.y, 5, 6);
    ExpectMatchesBruteForce(envelope, t);
}

} // namespace
