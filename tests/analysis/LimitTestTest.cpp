/*
 * Tests limit lines against traces, from one line and one sweep up to the counts kept over many
 * sweeps. An amplitude chain first turns raw levels into shown levels, and TestLimit() then
 * compares these with the line, converting between units where they differ. The margin is positive
 * on the passing side for upper and lower lines alike, and the smallest one is reported with its
 * frequency. The later tests compare this with a plain look-up through limitAt(), for unordered
 * and long sweeps, and check the presets and the text form of lines.
 */
#include "analysis/LimitTest.h"
#include "analysis/LimitPresets.h"

#include "sweep/TraceStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace QV {
namespace {

// 50 to 150 MHz in 1 MHz steps, a -40 dB carrier at 100 MHz on a -80 dB floor.
std::vector<TracePoint> carrierTrace(double fromMhz = 50, double toMhz = 150)
{
    std::vector<TracePoint> points;
    // The small allowance keeps the end frequency in the trace should the sum of steps land a hair
    // above it. The default range gives 101 points, both ends included.
    for (double f = fromMhz; f <= toMhz + 1e-9; f += 1) {
        TracePoint p;
        p.x = f;
        p.y = std::fabs(f - 100) < 1e-9 ? -40.0 : -80.0;
        points.push_back(p);
    }
    return points;
}

AmplitudeChain sceneChain()
{
    // The table runs from 5 dB at 50 MHz to 15 dB at 150 MHz, so it adds 10 dB at 100 MHz. With
    // the offset of 10 dB the carrier is shown at -40 + 10 + 10 = -20 dBm, and the floor climbs
    // from -65 dBm at 50 MHz to -55 dBm at 150 MHz.
    AmplitudeChain chain;
    chain.setUnit(LevelUnit::dBm);
    chain.setOffsetDb(10);
    chain.addTable(CorrectionTable(QStringLiteral("antenna.csv"), {{50, 5}, {150, 15}}));
    return chain;
}

LimitLine flat(double level, LevelUnit unit, LimitType type = LimitType::Upper, double from = 50,
               double to = 150)
{
    LimitLine line;
    line.name = QStringLiteral("flat");
    line.type = type;
    line.unit = unit;
    line.points = {{from, level}, {to, level}};
    return line;
}

LimitLine point(double level)
{
    LimitLine line = flat(level, LevelUnit::dBm);
    line.points = {{100, level}};
    return line;
}

TEST(LimitTest, SceneFailsAndPassesWithItsMarginInAnyUnit)
{
    struct Case {
        double limit;
        LevelUnit lineUnit;
        LevelUnit shownUnit;
        LimitVerdict verdict;
        double margin;
        const char *text;
    };
    // The carrier is shown at -20 dBm, so an upper line at -25 dBm gives a margin of -25 - (-20) =
    // -5 dB. The line at 81.99 dBuV is the same limit, as the two units lie 106.99 dB apart here,
    // and must give the same margin.
    const Case cases[] = {
        {-25, LevelUnit::dBm, LevelUnit::dBm, LimitVerdict::Fail, -5, "FAIL -5.0 dB at 100.00 MHz"},
        {-15, LevelUnit::dBm, LevelUnit::dBm, LimitVerdict::Pass, 5, "PASS +5.0 dB at 100.00 MHz"},
        // a line made in dBuV tested while dBm is shown, and the other way round
        {81.99, LevelUnit::dBuV, LevelUnit::dBm, LimitVerdict::Fail, -5, "FAIL -5.0 dB at 100.00 MHz"},
        {-15, LevelUnit::dBm, LevelUnit::dBuV, LimitVerdict::Pass, 5, "PASS +5.0 dB at 100.00 MHz"},
    };
    const std::vector<TracePoint> trace = carrierTrace();
    for (const Case &c : cases) {
        AmplitudeChain chain = sceneChain();
        chain.setUnit(c.shownUnit);
        std::vector<double> shown;
        // The levels come out in the unit set on the chain, which has to be the one handed to
        // TestLimit() below, or the line would be converted to the wrong scale.
        chain.shownLevels(trace, shown);
        const LimitLine line = flat(c.limit, c.lineUnit);
        const LimitResult r = TestLimit(line, trace, shown, c.shownUnit, false);
        EXPECT_EQ(r.verdict, c.verdict) << c.limit;
        EXPECT_NEAR(r.worstMarginDb, c.margin, 1e-9) << c.limit;
        EXPECT_DOUBLE_EQ(r.worstMhz, 100);
        EXPECT_EQ(r.text(line), QString::fromUtf8(c.text));
        // Only the carrier can cross these lines: the floor peaks at -55 dBm, 30 dB under the
        // lowest limit.
        EXPECT_EQ(r.failing.size(), c.verdict == LimitVerdict::Fail ? 1u : 0u);
    }
}

TEST(LimitTest, LowerLinesFailBelowAndCoverageIsReported)
{
    const std::vector<TracePoint> trace = carrierTrace();
    std::vector<double> shown;
    sceneChain().shownLevels(trace, shown);
    struct Case {
        LimitLine line;
        LimitVerdict verdict;
        int tested;
        const char *text;
    };
    // For a lower line the margin is level minus limit: at 50 MHz the floor is at -65 dBm, which
    // gives -15 dB against -50 and +5 dB against -70. The line from 120 to 400 MHz meets the trace
    // at 120 to 150 MHz, 31 points, and stays Incomplete although every tested point passes.
    const Case cases[] = {
        // the floor reads -80 + 10 + 5..15, below a lower line at -50 everywhere but the carrier
        {flat(-50, LevelUnit::dBm, LimitType::Lower), LimitVerdict::Fail, 101, "FAIL -15.0 dB at 50.00 MHz"},
        {flat(-70, LevelUnit::dBm, LimitType::Lower), LimitVerdict::Pass, 101, "PASS +5.0 dB at 50.00 MHz"},
        {flat(0, LevelUnit::dBm, LimitType::Upper, 120, 400), LimitVerdict::Incomplete, 31,
         "INCOMPLETE +55.0 dB at 150.00 MHz, the trace does not cover 120.00-400.00 MHz"},
        {flat(0, LevelUnit::dBm, LimitType::Upper, 200, 400), LimitVerdict::NotTested, 0,
         "NOT TESTED: the trace does not cover 200.00-400.00 MHz"},
        // a line of one point (here on the carrier) or none is no line to test against
        {point(-50), LimitVerdict::NotTested, 0, "NOT TESTED: a line needs at least two points"},
        {LimitLine{}, LimitVerdict::NotTested, 0, "NOT TESTED: a line needs at least two points"},
    };
    for (const Case &c : cases) {
        const LimitResult r = TestLimit(c.line, trace, shown, LevelUnit::dBm, false);
        EXPECT_EQ(r.verdict, c.verdict) << c.text;
        EXPECT_EQ(r.tested, c.tested) << c.text;
        EXPECT_EQ(r.text(c.line), QString::fromUtf8(c.text));
    }
}

TEST(LimitLine, InterpolatesLinearlyOrInLogFrequency)
{
    LimitLine line;
    line.points = {{1, 0}, {100, 20}};
    // On a linear axis 10 MHz lies 9/99 of the way from 1 to 100 MHz, which gives about 1.82 dB.
    // On a log axis it lies halfway, which gives 10 dB.
    EXPECT_NEAR(*line.limitAt(10, false), 20.0 * 9 / 99, 1e-9);
    EXPECT_NEAR(*line.limitAt(10, true), 10, 1e-9);
    // Either the line's own flag or the argument is enough to interpolate in log frequency.
    line.logFrequency = true;
    EXPECT_NEAR(*line.limitAt(10, false), 10, 1e-9);
    // Outside its first and last point a line has no limit; it is not extended.
    EXPECT_FALSE(line.limitAt(0.5, false));
    EXPECT_FALSE(line.limitAt(101, false));
}

const LimitLine &presetNamed(const char *start)
{
    for (const LimitLine &l : LimitPresets()) {
        if (l.name.startsWith(QString::fromUtf8(start)))
            return l;
    }
    // A misspelt name is reported without ending the test, and the first preset stands in so that
    // the caller still gets a valid reference.
    ADD_FAILURE() << start;
    return LimitPresets().front();
}

TEST(LimitPresets, BreakPointsMatchThePublishedTables)
{
    struct Case {
        const char *preset;
        double mhz;
        double dBuV;
    };
    // Where the limit jumps, the lower value holds on the break itself: 56 at 5 MHz but 60 at
    // 5.01, and 73 at 0.5 MHz after 79 at 0.49. The square root is the geometric mean of 0.15 and
    // 0.5, the middle of that slope on a log axis, so the limit there is (66 + 56) / 2 = 61.
    const Case cases[] = {
        {"EN 55032 class B conducted QP", 0.15, 66},
        {"EN 55032 class B conducted QP", std::sqrt(0.15 * 0.5), 61}, // halfway in log f
        {"EN 55032 class B conducted QP", 0.5, 56},
        {"EN 55032 class B conducted QP", 4.99, 56},
        {"EN 55032 class B conducted QP", 5, 56},
        {"EN 55032 class B conducted QP", 5.01, 60},
        {"EN 55032 class B conducted QP", 30, 60},
        {"EN 55032 class B conducted AV", 0.15, 56},
        {"EN 55032 class B conducted AV", 0.5, 46},
        {"EN 55032 class B conducted AV", 5, 46},
        {"EN 55032 class B conducted AV", 5.01, 50},
        {"EN 55032 class B conducted AV", 30, 50},
        {"EN 55032 class A conducted QP", 0.15, 79},
        {"EN 55032 class A conducted QP", 0.49, 79},
        {"EN 55032 class A conducted QP", 0.5, 73},
        {"EN 55032 class A conducted QP", 30, 73},
        {"EN 55032 class A conducted AV", 0.49, 66},
        {"EN 55032 class A conducted AV", 0.5, 60},
        {"EN 55032 class A conducted AV", 30, 60},
        {"EN 55032 class B radiated 10 m", 30, 30},
        {"EN 55032 class B radiated 10 m", 230, 30},
        {"EN 55032 class B radiated 10 m", 230.1, 37},
        {"EN 55032 class B radiated 10 m", 1000, 37},
        {"EN 55032 class B radiated 3 m", 230, 40},
        {"EN 55032 class B radiated 3 m", 231, 47},
        {"EN 55032 class A radiated 10 m", 230, 40},
        {"EN 55032 class A radiated 10 m", 231, 47},
        {"EN 55032 class A radiated 3 m", 30, 50},
        {"EN 55032 class A radiated 3 m", 230, 50},
        {"EN 55032 class A radiated 3 m", 1000, 57},
    };
    for (const Case &c : cases) {
        const LimitLine &line = presetNamed(c.preset);
        // The argument is false, so the sloping values come out right only if the preset itself
        // asks for log frequency.
        const auto limit = line.limitAt(c.mhz, false);
        ASSERT_TRUE(limit) << c.preset << " " << c.mhz;
        EXPECT_NEAR(*limit, c.dBuV, 1e-9) << c.preset << " " << c.mhz;
    }
    EXPECT_EQ(LimitPresets().size(), 8u);
    for (const LimitLine &line : LimitPresets()) {
        EXPECT_TRUE(line.preCompliance);
        EXPECT_TRUE(line.name.contains(QStringLiteral("pre-compliance")));
        EXPECT_EQ(line.unit, LevelUnit::dBuV);
    }
}

TEST(LimitTest, CountsSweepsAndFailuresSinceReset)
{
    LimitTest test;
    // With the carrier at -20 dBm the first line fails and the second passes, so one failing line
    // is enough to make testSweep() return true and count the sweep as failed.
    test.lines() = {flat(-25, LevelUnit::dBm), flat(-15, LevelUnit::dBm)};
    const std::vector<TracePoint> trace = carrierTrace();
    std::vector<double> shown;
    sceneChain().shownLevels(trace, shown);
    EXPECT_TRUE(test.testSweep(trace, shown, LevelUnit::dBm, false));
    test.lines()[0].enabled = false;
    EXPECT_FALSE(test.testSweep(trace, shown, LevelUnit::dBm, false));
    // A disabled line keeps its place in the results, so results and lines still match by index.
    EXPECT_EQ(test.results()[0].verdict, LimitVerdict::NotTested);
    EXPECT_EQ(test.results()[1].verdict, LimitVerdict::Pass);
    EXPECT_EQ(test.sweeps(), 2);
    EXPECT_EQ(test.failedSweeps(), 1);
    test.lines()[1].enabled = false;
    EXPECT_FALSE(test.testSweep(trace, shown, LevelUnit::dBm, false));
    EXPECT_EQ(test.sweeps(), 2); // nothing to test is no tested sweep
    test.resetCounts();
    EXPECT_EQ(test.sweeps(), 0);
    EXPECT_EQ(test.failedSweeps(), 0);
}

TEST(LimitTest, FrequenciesInAnyOrderGiveTheSameResultAsRising)
{
    const LimitLine line = presetNamed("EN 55032 class B conducted QP");
    AmplitudeChain chain;
    chain.setUnit(LevelUnit::dBuV);
    chain.addTable(CorrectionTable(QStringLiteral("lisn.csv"), {{0.15, 1}, {1, 0}, {30, 2}}));
    std::vector<double> rising;
    std::vector<double> levels;
    for (int i = 0; i <= 300; ++i) {
        rising.push_back((i + 1) / 10.0); // 0.1 to 30.1 MHz: both ends and the breaks at 0.5 and 5 MHz
        levels.push_back(-60.0 + (i % 7) * 3.0);
    }
    std::vector<double> mixed = rising;
    std::vector<double> mixedLevels = levels;
    // The first 100 points, up to 10 MHz, keep their order. Then the frequency leaps to 30.1 MHz
    // and falls to 10.1, which would mislead a look-up that only moves forward along the line or
    // the table.
    std::reverse(mixed.begin() + 100, mixed.end());
    std::reverse(mixedLevels.begin() + 100, mixedLevels.end());
    std::vector<double> shown;
    std::vector<double> shownMixed;
    chain.shownLevels(rising, levels, shown);
    chain.shownLevels(mixed, mixedLevels, shownMixed);
    // Filling the whole list must agree with asking for each point alone, also where the
    // frequencies fall.
    for (std::size_t i = 0; i < mixed.size(); ++i)
        EXPECT_NEAR(shownMixed[i], chain.shown(mixed[i], mixedLevels[i]), 1e-9) << mixed[i];
    const LimitResult a = TestLimit(line, rising, shown, LevelUnit::dBuV, false);
    const LimitResult b = TestLimit(line, mixed, shownMixed, LevelUnit::dBuV, false);
    EXPECT_EQ(a.tested, 300 - 1); // 0.1 MHz and 30.1 MHz lie outside
    EXPECT_EQ(b.tested, a.tested);
    EXPECT_EQ(b.failing.size(), a.failing.size());
    EXPECT_DOUBLE_EQ(b.worstMarginDb, a.worstMarginDb);
    // Comparing the frequency works because the worst margin lies below 5 MHz, in the part that
    // was not reversed: above it the limit is 4 dB higher while the correction is at most 2 dB.
    EXPECT_DOUBLE_EQ(b.worstMhz, a.worstMhz);
    for (std::size_t i = 0; i < rising.size(); ++i) {
        const auto limit = line.limitAt(rising[i], false);
        if (!limit)
            continue;
        const double margin = *limit - shown[i];
        // Counting the index, not just finding it, also catches a point that is listed twice.
        EXPECT_EQ(std::count(a.failing.begin(), a.failing.end(), static_cast<int>(i)), margin < 0 ? 1 : 0)
            << rising[i];
    }
}

// A long sweep is judged in pieces; every point still counts once, in order, whichever piece it
// falls in: the failing points, the tested count and the first place of the worst margin equal a
// point-by-point look-up of the line, for a line that starts and ends inside the sweep, for lower
// and upper lines tested together, and with points that have no reading.
TEST(LimitTest, LongSweepsGiveThePointByPointResult)
{
    const LimitLine qp = presetNamed("EN 55032 class B conducted QP");
    const LimitLine floor = flat(35, LevelUnit::dBuV, LimitType::Lower, 1.234, 17.5);
    constexpr int kPoints = 5000;
    std::vector<double> mhz;
    std::vector<double> shown;
    for (int i = 0; i < kPoints; ++i) {
        mhz.push_back(0.1 + 30.0 * i / (kPoints - 1)); // 0.1 to 30.1 MHz: both lines start inside
        // 1.5 to 7.5 dB either side of each line, never so near a limit that rounding could decide
        const double swing = ((i * 7919) % 13 - 6) * 1.0 + ((i % 2) ? 0.5 : -0.5);
        // The clamp keeps the look-up on the line, since limitAt() gives nothing outside it and an
        // empty result must not be dereferenced. The swing stays within 6.5 dB, so these levels
        // lie at least 19.5 dB under the upper line, while the lower line at 35 dBuV is crossed
        // again and again.
        shown.push_back(*qp.limitAt(std::clamp(mhz.back(), 0.15, 30.0), false) - 26 + swing);
    }
    for (int i : {17, 1023, 1024, 2047, 3333})
        shown[static_cast<std::size_t>(i)] = std::numeric_limits<double>::quiet_NaN();
    // The worst margin twice, in different pieces: the first one is reported.
    const auto flatAt = [&](double f) {
        // The first point at or above the frequency; the search relies on the frequencies rising.
        return static_cast<std::size_t>(std::lower_bound(mhz.begin(), mhz.end(), f) - mhz.begin());
    };
    // Both places lie where the upper limit is 56 dBuV, so 76 gives a margin of -20 dB at each.
    // They are the only points that fail that line.
    for (std::size_t i : {flatAt(1.5), flatAt(4.5)})
        shown[i] = 56 + 20;
    LimitTest test;
    test.lines() = {qp, floor};
    EXPECT_TRUE(test.testSweep(mhz, shown, LevelUnit::dBuV, false));
    for (std::size_t k = 0; k < test.lines().size(); ++k) {
        const LimitLine &line = test.lines()[k];
        // Turns the difference round for a lower line, so that a negative margin means a failure
        // for both types.
        const double sign = line.type == LimitType::Upper ? 1.0 : -1.0;
        std::vector<int> failing;
        int tested = 0;
        double worst = std::numeric_limits<double>::infinity();
        double worstMhz = 0;
        for (std::size_t i = 0; i < mhz.size(); ++i) {
            const auto limit = line.limitAt(mhz[i], false);
            if (!limit || std::isnan(shown[i]))
                continue;
            const double margin = sign * (*limit - shown[i]);
            ++tested;
            if (margin < 0)
                failing.push_back(static_cast<int>(i));
            // Strictly less, so of two equal margins the first one keeps its place, the same rule
            // the result is held to.
            if (margin < worst) {
                worst = margin;
                worstMhz = mhz[i];
            }
        }
        const LimitResult &r = test.results()[k];
        EXPECT_EQ(r.tested, tested) << k;
        EXPECT_EQ(r.failing, failing) << k;
        EXPECT_NEAR(r.worstMarginDb, worst, 1e-9) << k;
        EXPECT_DOUBLE_EQ(r.worstMhz, worstMhz) << k;
        // One line alone gives what it gives beside another.
        const LimitResult alone = TestLimit(line, mhz, shown, LevelUnit::dBuV, false);
        EXPECT_EQ(alone.failing, r.failing) << k;
        EXPECT_EQ(alone.tested, r.tested) << k;
        // Compared exactly: testing lines together may not change a margin even by rounding.
        EXPECT_EQ(alone.worstMarginDb, r.worstMarginDb) << k;
    }
    EXPECT_DOUBLE_EQ(test.results()[0].worstMhz, mhz[flatAt(1.5)]);
    EXPECT_NEAR(test.results()[0].worstMarginDb, -20, 1e-9);
    EXPECT_EQ(test.results()[1].verdict, LimitVerdict::Fail);
}

TEST(LimitLine, LinesRoundTripThroughTheirText)
{
    std::vector<LimitLine> lines = LimitPresets();
    // Adds what the presets lack: a lower line in dBm that is switched off, so type, unit and
    // enabled state all have to survive the text.
    lines.push_back(flat(-25, LevelUnit::dBm, LimitType::Lower));
    lines.back().enabled = false;
    const auto back = LimitLinesFromText(LimitLinesToText(lines));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, lines);
    // An object in place of the list, or an entry holding nothing but the unit W, gives no lines
    // at all rather than an empty or partly filled list.
    EXPECT_FALSE(LimitLinesFromText(QStringLiteral("{}")));
    EXPECT_FALSE(LimitLinesFromText(QStringLiteral("[{\"unit\":\"W\"}]")));
}

} // namespace
} // namespace QV
