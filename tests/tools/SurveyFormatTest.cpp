/*
 * Checks the text side of sweep records: a record is written as a survey line and read back,
 * parsed hops are joined into whole sweeps, and times pass between text and UTC milliseconds. The
 * line tests share Grid, which makes a record with known levels, and the join test uses Hop, which
 * makes the parser's result by hand. A parse that fails gives no hop and a reason in a string
 * passed by reference; a joiner gives out a sweep once a later hop or finish() ends it.
 */
#include "tools/SurveyFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace QV {
namespace {

// The levels climb from -100 in steps of 0.37 and start over after 97 points, so the highest is
// about -64.48. Most of these values have no short exact float form, which makes an exact
// comparison after a trip through text a real test.
SweepRecord Grid(std::int64_t startHz, std::int64_t stopHz, int points)
{
    SweepRecord r;
    r.startMs = 1'766'297'692'250; // 2025-12-21T06:14:52.250Z
    r.startHz = startHz;
    r.stopHz = stopHz;
    r.points = points;
    for (int i = 0; i < points; ++i)
        r.levels.push_back(-100.0f + static_cast<float>(i % 97) * 0.37f);
    return r;
}

TEST(SurveyLine, EveryLevelSitsAtItsPointFrequencyWithinOneHertz)
{
    struct Case {
        std::int64_t start, stop;
        int points;
    };
    // The point step is (stop - start) / points. The second row gives exactly 59,999 Hz, the third
    // 1,740,000 / 7 = 248,571.43 Hz, which no decimal text holds exactly, and the fourth 1 Hz, the
    // smallest whole step.
    const Case cases[] = {
        {0, 350'000'000, 290},     {100'000, 6'000'000'000, 100'000}, {433'050'000, 434'790'000, 7},
        {1'000'000, 1'000'003, 3}, {88'000'000, 108'000'000, 1},      {2'400'000'000, 2'483'500'000, 10'001},
    };
    for (const Case &c : cases) {
        const SweepRecord r = Grid(c.start, c.stop, c.points);
        std::string line;
        AppendSurveyLine(r, line);
        QString why;
        const auto hop =
            ParseSurveyLine(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())), why);
        ASSERT_TRUE(hop) << why.toStdString();
        EXPECT_EQ(hop->lowHz, c.start);
        EXPECT_EQ(hop->highHz, c.stop);
        ASSERT_EQ(hop->levels, r.levels) << "levels must read back exactly";
        // An error in the written step grows with the point index. For 83,500,000 / 10,001 =
        // 8349.16508 Hz, a step cut to 8349.17 would put the last point about 49 Hz off, so the
        // step needs more decimals than two.
        double worst = 0;
        for (int i = 0; i < c.points; ++i)
            worst = std::max(worst, std::abs(hop->lowHz + i * hop->stepHz - RecordPointHz(r, i)));
        EXPECT_LE(worst, 1.0) << c.start << ".." << c.stop << " " << c.points;
    }
}

TEST(SurveyLine, StartsWithUtcDateAndWholeSecondsAsTheSurveyToolsWrite)
{
    std::string line;
    AppendSurveyLine(Grid(1000, 2000, 2), line);
    // The 44 characters end inside the first level, -100, so the test fixes the leading columns
    // but not how levels are written. The record's 250 ms are missing here and kept in the CSV
    // line below.
    EXPECT_EQ(line.substr(0, 44), "2025-12-21, 06:14:52, 1000, 2000, 500, 1, -1");
    std::string csv;
    AppendCsvLine(Grid(1000, 2000, 2), csv);
    EXPECT_EQ(csv.substr(0, 26), "2025-12-21T06:14:52.250Z, ");
    std::string header;
    AppendCsvHeader(Grid(1000, 2000, 2), header);
    // A column is named by the frequency its point starts at: 1000 and 1000 + 500. The stop
    // frequency, 2000, gets no column.
    EXPECT_EQ(header, "time, station, 1000, 1500\n");
}

TEST(SurveyLine, ParsesLinesOfBothToolsAndRefusesOthers)
{
    struct Case {
        const char *line;
        bool ok;
        std::int64_t timeMs;
        std::size_t levels;
    };
    // The accepted rows show what may vary: microseconds, cut to 500 ms, exponents such as 1e8,
    // and one comma at the end. The refused rows have no level, no readable date, a low end above
    // the high end, a word for a level, or an empty field between two levels.
    const Case cases[] = {
        {"2025-12-21, 06:14:52, 100000000, 101000000, 1000000.00, 10, -70.1, -71.2", true, 1'766'297'692'000,
         2},
        // hackrf_sweep: fractional seconds, integer hops.
        {"2025-12-21, 06:14:52.500123, 2400000000, 2405000000, 1000000.00, 20, -60, -61, -62, -63, -64", true,
         1'766'297'692'500, 5},
        // rtl_power may end a line with a comma; CR LF files too.
        {"2025-12-21, 06:14:52, 1e8, 1.01e8, 5e5, 1, -70.5, -70.25,\r\n", true, 1'766'297'692'000, 2},
        {"", false, 0, 0},
        {"2025-12-21, 06:14:52, 100, 200, 50, 1", false, 0, 0},
        {"yesterday, noon, 100, 200, 50, 1, -3", false, 0, 0},
        {"2025-12-21, 06:14:52, 300, 200, 50, 1, -3", false, 0, 0},
        {"2025-12-21, 06:14:52, 100, 200, 50, 1, -3, loud", false, 0, 0},
        {"2025-12-21, 06:14:52, 100, 200, 50, 1, -3,, -4", false, 0, 0},
    };
    for (const Case &c : cases) {
        QString why;
        const auto hop = ParseSurveyLine(QByteArrayView(c.line), why);
        EXPECT_EQ(hop.has_value(), c.ok) << c.line;
        // A refused row has no hop to read, and reading an empty optional is undefined.
        if (!hop)
            continue;
        EXPECT_EQ(hop->timeMs, c.timeMs) << c.line;
        EXPECT_EQ(hop->levels.size(), c.levels) << c.line;
    }
    QString why;
    EXPECT_FALSE(ParseSurveyLine(QByteArrayView("  \r\n"), why));
    // A caller can thus tell a blank line, which it may skip, from a malformed one.
    EXPECT_TRUE(why.isEmpty()) << "an empty line is no error";
}

SurveyHop Hop(std::int64_t ms, std::int64_t low, std::int64_t high, std::vector<float> levels)
{
    // Braced values are evaluated from left to right, so levels.size() is read before the vector
    // is moved out. Two levels from 30 to 40 give a step of 5; an empty vector would divide by
    // zero.
    return {ms, low, high, static_cast<double>(high - low) / static_cast<double>(levels.size()),
            std::move(levels)};
}

TEST(SurveyJoin, HopsOfOneTimeStampAreOneSweepInFrequencyOrder)
{
    SurveyJoiner j;
    std::vector<SweepRecord> out;
    // add() returns a sweep only when the new hop does not belong to the one being gathered, so
    // most calls here store nothing.
    const auto take = [&](std::optional<SweepRecord> r) {
        if (r)
            out.push_back(std::move(*r));
    };
    // hackrf_sweep's hops come out of frequency order.
    take(j.add(Hop(1000, 30, 40, {3, 3})));
    take(j.add(Hop(1000, 10, 20, {1, 1})));
    take(j.add(Hop(1000, 20, 30, {2, 2})));
    // The same range again within the same second is the next sweep, not more hops.
    take(j.add(Hop(1000, 10, 20, {4, 4})));
    take(j.add(Hop(2000, 10, 20, {5, 5})));
    // No later hop ends the sweep at 2000, so finish() must hand it over. A second call has
    // nothing left to give.
    take(j.finish());
    ASSERT_EQ(out.size(), 3U);
    EXPECT_EQ(out[0].startHz, 10);
    EXPECT_EQ(out[0].stopHz, 40);
    EXPECT_EQ(out[0].points, 6);
    EXPECT_EQ(out[0].levels, (std::vector<float>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(out[1].levels, (std::vector<float>{4, 4}));
    EXPECT_EQ(out[2].startMs, 2000);
    EXPECT_LE(out[0].minLevel, 1);
    EXPECT_GE(out[0].maxLevel, 3);
    EXPECT_FALSE(j.finish());
}

TEST(SurveyTime, ParsesIsoTimesAsUtc)
{
    struct Case {
        const char *text;
        std::optional<std::int64_t> ms;
    };
    // A time without a zone counts as UTC, and an offset is taken off: 07:14:52+01:00 is 06:14:52
    // UTC. Month 13 gives no value rather than rolling over into the next year.
    const Case cases[] = {
        {"2025-12-21T06:14:52Z", 1'766'297'692'000},
        {"2025-12-21 06:14:52.250", 1'766'297'692'250},
        {"2025-12-21T07:14:52+01:00", 1'766'297'692'000},
        {"1970-01-01T00:00:00", 0},
        {"soon", std::nullopt},
        {"2025-13-01T00:00:00", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseUtc(QString::fromLatin1(c.text)), c.ms) << c.text;
    EXPECT_EQ(FormatUtc(1'766'297'692'250), QStringLiteral("2025-12-21T06:14:52.250Z"));
    // 2000 is a leap year although it ends a century, and the milliseconds are written even when
    // they are zero.
    EXPECT_EQ(FormatUtc(951'782'400'000), QStringLiteral("2000-02-29T00:00:00.000Z"));
}

} // namespace
} // namespace QV
