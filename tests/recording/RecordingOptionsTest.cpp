#include "recording/RecordingOptions.h"
#include "recording/SweepReducer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace QV {
namespace {

TEST(ParseByteSize, UnitsAndRefusals)
{
    struct Case {
        const char *text;
        std::optional<std::int64_t> bytes;
    };
    const Case cases[] = {
        {"2G", 2LL << 30},     {"500M", 500LL << 20},  {"64k", 64LL << 10},  {"1048576", 1048576},
        {" 3T ", 3LL << 40},   {"", std::nullopt},     {"G", std::nullopt},  {"0", std::nullopt},
        {"-5M", std::nullopt}, {"1.5G", std::nullopt}, {"2X", std::nullopt}, {"99999999999T", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseByteSize(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

TEST(NumberedRecordingPath, NextFilesKeepFolderAndSuffix)
{
    struct Case {
        const char *path;
        int n;
        const char *expected;
    };
    const Case cases[] = {
        {"/data/rec.sqlite", 1, "/data/rec.sqlite"},
        {"/data/rec.sqlite", 2, "/data/rec-2.sqlite"},
        {"rec.sqlite", 3, "rec-3.sqlite"},
        {"/data/a.b/rec", 2, "/data/a.b/rec-2"},
        {"/d/rec.v1.sqlite", 12, "/d/rec.v1-12.sqlite"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumberedRecordingPath(QString::fromLatin1(c.path), c.n), QString::fromLatin1(c.expected))
            << c.path;
}

TEST(ParseRecordingTarget, FilesAndServers)
{
    struct Case {
        const char *text;
        bool ok;
        RecordingBackend backend;
        const char *user, *password, *host;
        int port;
        const char *database, *station;
    };
    using B = RecordingBackend;
    const Case cases[] = {
        {"/tmp/a.sqlite", true, B::Sqlite, "", "", "", 5432, "", ""},
        {"postgresql://rec@db.example:6543/survey?station=roof", true, B::Postgres, "rec", "", "db.example",
         6543, "survey", "roof"},
        {"postgres://rec:s%40cret@localhost/survey", true, B::Postgres, "rec", "s@cret", "localhost", 5432,
         "survey", ""},
        {"postgresql://rec@host/", false, B::Postgres, "", "", "", 0, "", ""},
        {"postgresql:///survey", false, B::Postgres, "", "", "", 0, "", ""},
        {"postgresql://rec@host/a/b", false, B::Postgres, "", "", "", 0, "", ""},
        {"", false, B::Sqlite, "", "", "", 0, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto target = ParseRecordingTarget(QString::fromLatin1(c.text), &error);
        ASSERT_EQ(target.has_value(), c.ok) << error.toStdString();
        if (!target)
            continue;
        EXPECT_EQ(target->backend, c.backend);
        if (c.backend == B::Sqlite) {
            EXPECT_EQ(target->path, QString::fromLatin1(c.text));
            continue;
        }
        EXPECT_EQ(target->user, QLatin1String(c.user));
        EXPECT_EQ(target->password, QLatin1String(c.password));
        EXPECT_EQ(target->host, QLatin1String(c.host));
        EXPECT_EQ(target->port, c.port);
        EXPECT_EQ(target->database, QLatin1String(c.database));
        EXPECT_EQ(target->station, QLatin1String(c.station));
        EXPECT_FALSE(target->displayName().contains(QLatin1String("cret")));
    }
}

SweepRecord Sweep(std::int64_t endMs, std::vector<float> levels, std::int64_t startHz = 1000)
{
    SweepRecord r;
    r.startMs = endMs - 10;
    r.endMs = endMs;
    r.startHz = startHz;
    r.stopHz = 2000;
    r.points = static_cast<int>(levels.size());
    r.rbw = QString::number(endMs);
    r.levels = std::move(levels);
    return r;
}

TEST(SweepReducer, IntervalsSitOnWholeMultiplesAndCarryTheLastSettings)
{
    SweepReducer reducer(1000, SweepReduce::Max);
    EXPECT_FALSE(reducer.add(Sweep(10'100, {-20.0F, 10.0F})));
    EXPECT_FALSE(reducer.add(Sweep(10'999, {0.0F, 10.0F})));
    EXPECT_EQ(reducer.intervalEndMs(), 11'000);
    const std::optional<SweepRecord> row = reducer.add(Sweep(11'000, {-10.0F, 10.0F}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->startMs, 10'090);
    EXPECT_EQ(row->endMs, 10'999);
    EXPECT_EQ(row->rbw, QStringLiteral("10999"));
    const std::optional<SweepRecord> rest = reducer.flush();
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->levels, (std::vector<float>{-10.0F, 10.0F}));
    EXPECT_FALSE(reducer.flush());
}

TEST(SweepReducer, LevelsOfEachRule)
{
    struct Case {
        SweepReduce reduce;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {SweepReduce::Max, {0.0F, 20.0F}},
        // -20, -10 and 0 dB are 0.01, 0.1 and 1 in power; 10, 20 and 20 dB are 10, 100 and 100.
        {SweepReduce::Mean, {-4.3179828F, 18.4509804F}},
        {SweepReduce::Last, {0.0F, 20.0F}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reduce));
        SweepReducer reducer(1000, c.reduce);
        reducer.add(Sweep(10'100, {-20.0F, 10.0F}));
        reducer.add(Sweep(10'500, {-10.0F, 20.0F}));
        reducer.add(Sweep(10'999, {0.0F, 20.0F}));
        const std::optional<SweepRecord> row = reducer.flush();
        ASSERT_TRUE(row);
        ASSERT_EQ(row->levels.size(), 2U);
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(row->levels[i], c.expected[i], 1e-4) << i;
    }
}

TEST(SweepReducer, OtherRangeOrPointsCloseTheIntervalEarly)
{
    SweepReducer reducer(60'000, SweepReduce::Max);
    EXPECT_FALSE(reducer.add(Sweep(1000, {1.0F, 2.0F})));
    const auto byRange = reducer.add(Sweep(2000, {5.0F, 5.0F}, 1500));
    ASSERT_TRUE(byRange);
    EXPECT_EQ(byRange->levels, (std::vector<float>{1.0F, 2.0F}));
    const auto byPoints = reducer.add(Sweep(3000, {7.0F, 7.0F, 7.0F}, 1500));
    ASSERT_TRUE(byPoints);
    EXPECT_EQ(byPoints->levels, (std::vector<float>{5.0F, 5.0F}));
    EXPECT_FALSE(reducer.due(59'999));
    const auto due = reducer.due(60'000);
    ASSERT_TRUE(due);
    EXPECT_EQ(due->points, 3);
}

} // namespace
} // namespace QV
