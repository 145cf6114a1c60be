/*
 * Checks how an analyzer level becomes the level shown, through an offset, correction tables and a
 * unit, and how it is turned back. Most chain tests start from scene(), whose sums are easy to do
 * by hand, and then add tables. The single-point shown() is first held to known numbers and then
 * serves as the reference for the passes over whole sweeps. The remaining tests cover table
 * parsing and the chain's text form.
 */
#include "analysis/AmplitudeChain.h"

#include "sweep/TraceStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace QV {
namespace {

TracePoint point(double mhz, double level)
{
    TracePoint p;
    p.x = mhz;
    p.y = level;
    return p;
}

CorrectionTable twoPoint()
{
    // The higher frequency comes first on purpose of the check: the tests expect 5 dB at 50 MHz
    // and 15 dB at 150 MHz, so the table has to work with rows out of order.
    return CorrectionTable(QStringLiteral("antenna.csv"), {{150, 15}, {50, 5}});
}

// The bench scene: -40 dB at 100 MHz, offset +10 dB, a table of +5 dB at 50 MHz and +15 dB at 150 MHz.
AmplitudeChain scene(LevelUnit unit)
{
    AmplitudeChain chain;
    chain.setUnit(unit);
    chain.setOffsetDb(10);
    chain.addTable(twoPoint());
    return chain;
}

TEST(AmplitudeChain, SceneReadsInEveryUnit)
{
    struct Case {
        LevelUnit unit;
        double shown;
        const char *label;
    };
    // 100 MHz lies midway in the table, which gives +10 dB, so -40 + 10 + 10 = -20. The voltage
    // units then add 46.99 and 106.99. With a tolerance of 1e-9 these two-decimal constants are
    // pinned; a value with more decimals, such as 106.9897, would fail.
    const Case cases[] = {
        {LevelUnit::dB, -20.0, "dB"},
        {LevelUnit::dBm, -20.0, "dBm"},
        {LevelUnit::dBmV, 26.99, "dBmV"},
        {LevelUnit::dBuV, 86.99, "dBuV"},
    };
    for (const Case &c : cases) {
        const AmplitudeChain chain = scene(c.unit);
        EXPECT_NEAR(chain.shown(100, -40), c.shown, 1e-9) << c.label;
        // The way back must undo the same table value, so it needs the frequency too.
        EXPECT_NEAR(chain.analyzer(100, c.shown), -40, 1e-9) << c.label;
        EXPECT_EQ(Label(c.unit), QString::fromLatin1(c.label));
    }
}

TEST(CorrectionTable, InterpolatesAndHoldsAtTheEnds)
{
    const CorrectionTable t = twoPoint();
    // At 75 MHz a quarter of the way is done: 5 + 0.25 * 10 = 7.5. At 0 and 900 MHz the nearest
    // end value holds, with no extrapolation.
    const std::pair<double, double> cases[] = {{0, 5}, {50, 5}, {75, 7.5}, {100, 10}, {150, 15}, {900, 15}};
    for (const auto &[mhz, dB] : cases)
        EXPECT_DOUBLE_EQ(t.valueAt(mhz), dB) << mhz;
}

TEST(AmplitudeChain, TablesAddAndTheSweepPassMatchesPointByPoint)
{
    AmplitudeChain chain = scene(LevelUnit::dBm);
    chain.addTable(CorrectionTable(QStringLiteral("cable.csv"), {{0, -1}, {200, -3}}));
    std::vector<TracePoint> points;
    // The points run from 0 to 200 MHz, so the sweep starts below the antenna table and ends above
    // it.
    for (int i = 0; i <= 40; ++i)
        points.push_back(point(5.0 * i, -40.0 - i));
    // a falling frequency restarts the cursor
    points.push_back(point(60, -50));
    std::vector<double> shown;
    chain.shownLevels(points, shown);
    ASSERT_EQ(shown.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(shown[i], chain.shown(points[i].x, points[i].y), 1e-9) << i;
    // The cable table gives -2 halfway between -1 and -3, and the tables add up: -40 + 10 + 10 - 2
    // = -22.
    EXPECT_NEAR(chain.shown(100, -40), -40 + 10 + 10 - 2, 1e-9);

    EXPECT_TRUE(chain.removeTable(QStringLiteral("cable.csv")));
    // The name is gone after the first removal, so the second reports false and the level is back
    // at -20.
    EXPECT_FALSE(chain.removeTable(QStringLiteral("cable.csv")));
    EXPECT_NEAR(chain.shown(100, -40), -20, 1e-9);
}

// A rising sweep goes stretch by stretch of each table: at and between its points, across a step,
// before its first and past its last point, it must give what a point-by-point read gives.
TEST(AmplitudeChain, TheRisingSweepPassMatchesPointByPointAtStepsAndEnds)
{
    AmplitudeChain chain = scene(LevelUnit::dBuV);
    // Two rows at 40 MHz make a step from 3 to 7 dB. The test does not fix which side counts at
    // exactly 40, only that both ways of reading agree.
    chain.addTable(
        CorrectionTable(QStringLiteral("step.csv"), {{20, 1}, {40, 3}, {40, 7}, {60, 2}, {80, 2}}));
    // A table with a single point has no stretch to interpolate over.
    chain.addTable(CorrectionTable(QStringLiteral("one.csv"), {{45, -2}}));
    std::vector<double> mhz;
    std::vector<double> levels;
    for (int i = 0; i <= 200; ++i) {
        mhz.push_back(i * 0.5); // 0 to 100 MHz: every table point exactly, and both ends
        levels.push_back(-50.0 + (i % 5));
    }
    std::vector<double> shown;
    chain.shownLevels(mhz, levels, shown);
    std::vector<double> shifts;
    // A shift does not depend on the level, so it must equal what shown() gives for level 0, unit
    // constant included.
    chain.shifts(mhz, shifts);
    ASSERT_EQ(shown.size(), mhz.size());
    ASSERT_EQ(shifts.size(), mhz.size());
    for (std::size_t i = 0; i < mhz.size(); ++i) {
        EXPECT_NEAR(shown[i], chain.shown(mhz[i], levels[i]), 1e-9) << mhz[i];
        EXPECT_NEAR(shifts[i], chain.shown(mhz[i], 0.0), 1e-9) << mhz[i];
    }
}

// A long sweep is shifted in pieces, with the tables' stretches found once over the whole sweep
// and the rise checked piece by piece: rising or not, and wherever the frequencies first fall,
// every point reads what a point-by-point look-up gives, from trace points and from plain arrays.
TEST(AmplitudeChain, LongSweepsMatchPointByPointWhereverTheyFall)
{
    AmplitudeChain chain = scene(LevelUnit::dBuV);
    chain.addTable(
        CorrectionTable(QStringLiteral("step.csv"), {{20, 1}, {40, 3}, {40, 7}, {60, 2}, {80, 2}}));
    chain.addTable(CorrectionTable(QStringLiteral("cable.csv"), {{0, -1}, {200, -3}}));
    struct Case {
        int fallsAt; // the first point below the one before it; 0: the sweep rises
        const char *what;
    };
    const Case cases[] = {
        {0, "rising"}, {1, "falls at once"}, {1024, "falls where a piece starts"}, {3333, "falls late"}};
    constexpr int kPoints = 5000;
    for (const Case &c : cases) {
        std::vector<TracePoint> points;
        for (int i = 0; i < kPoints; ++i)
            points.push_back(point(100.0 * i / (kPoints - 1), -50.0 + (i % 7)));
        // Reversing from the point before fallsAt puts 100 MHz there, and the next point is the
        // first lower one. With fallsAt 1 the whole sweep runs downwards; with 3333 the points up
        // to index 3332 still rise.
        if (c.fallsAt > 0)
            std::reverse(points.begin() + c.fallsAt - 1, points.end());
        std::vector<double> mhz;
        std::vector<double> shown;
        // The return value tells whether the frequencies rise throughout; the levels must be right
        // either way.
        EXPECT_EQ(chain.shownLevels(points, mhz, shown), c.fallsAt == 0) << c.what;
        std::vector<double> levels;
        for (const TracePoint &p : points)
            levels.push_back(p.y);
        std::vector<double> fromArrays;
        chain.shownLevels(mhz, levels, fromArrays);
        ASSERT_EQ(shown.size(), points.size()) << c.what;
        ASSERT_EQ(fromArrays.size(), points.size()) << c.what;
        // Mismatches are counted so that a broken pass gives one failure per case instead of
        // thousands.
        int wrong = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double expected = chain.shown(points[i].x, points[i].y);
            // Frequencies are copied, so they must match exactly; levels are computed and get a
            // tolerance.
            wrong += mhz[i] == points[i].x && std::fabs(shown[i] - expected) < 1e-9 &&
                             std::fabs(fromArrays[i] - expected) < 1e-9
                         ? 0
                         : 1;
        }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(CorrectionTable, RefusesABadLineByNumber)
{
    struct Case {
        const char *text;
        const char *error; // empty: accepted
    };
    const Case cases[] = {
        {"MHz,dB\n50,5\n150,15\n", ""},
        {"# cable\n\n50,5\r\n150,15\r\n", ""},
        {"50,5\n150\n", "Line 2: expected \"MHz,value\""},
        {"MHz,dB\n50,5\n150,x\n", "Line 3: expected two numbers"},
        {"50,5\n-1,3\n", "Line 2: the frequency is negative"},
        {"MHz,dB\n", "Line 1: the table has no points"},
        {"50,5,7\n", "Line 1: expected \"MHz,value\""},
    };
    for (const Case &c : cases) {
        QString error;
        const auto table = CorrectionTable::parse(QStringLiteral("t.csv"), QString::fromUtf8(c.text), &error);
        EXPECT_EQ(table.has_value(), *c.error == 0) << c.text;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.text;
        if (table) {
            // Both accepted texts hold the same two points, so 100 MHz reads 10.
            EXPECT_DOUBLE_EQ(table->valueAt(100), 10);
        }
    }
}

TEST(AmplitudeChain, TextRoundTripsAndIdentityIsTheDefault)
{
    EXPECT_TRUE(AmplitudeChain().identity());
    EXPECT_FALSE(scene(LevelUnit::dB).identity());
    // A unit alone, with no offset or table, already changes the level shown.
    AmplitudeChain unitOnly;
    unitOnly.setUnit(LevelUnit::dBuV);
    EXPECT_FALSE(unitOnly.identity());

    const AmplitudeChain chain = scene(LevelUnit::dBuV);
    const auto back = AmplitudeChain::fromText(chain.toText());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, chain);
    // The description leaves out the unit, although this chain is set to dBuV.
    EXPECT_EQ(chain.describe(), QStringLiteral("Offset +10.0 dB, tables: antenna.csv"));
    // Well-formed JSON with an unknown unit is refused as a whole, just like text that is not
    // JSON.
    EXPECT_FALSE(AmplitudeChain::fromText(QStringLiteral("{\"unit\":\"W\"}")));
    EXPECT_FALSE(AmplitudeChain::fromText(QStringLiteral("not json")));
}

} // namespace
} // namespace QV
