/*
 * Checks RecordingReader on small recordings: filtered passes, the summary, seeks, single steps
 * and the refusal of what it cannot read. A pass begins with begin and draws rows with next until
 * that returns false, after which failed tells an error from the end. A seek returns a sweep, and
 * before, after and upTo take that sweep as their position. The fixture shares one open reader
 * between these uses within a test.
 */
#include "recording/RecordingReader.h"
#include "RecordingFixture.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace QV {
namespace {

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("r.sqlite"));
        // Arrival order differs from time order, and two sweeps share a start time.
        const auto flat = [](int) { return -80.0; };
        // Four sweeps share a grid of 11 points and the last has another of 21. At 2000 ms the
        // north sweep arrives before the south one, which settles their order in a pass.
        std::vector<SweepRecord> rows{
            MakeSweep(3000, 100'000'000, 200'000'000, 11, flat, QStringLiteral("north")),
            MakeSweep(1000, 100'000'000, 200'000'000, 11, flat, QStringLiteral("south")),
            MakeSweep(2000, 100'000'000, 200'000'000, 11, flat, QStringLiteral("north")),
            MakeSweep(2000, 100'000'000, 200'000'000, 11, flat, QStringLiteral("south")),
            MakeSweep(5000, 100'000'000, 300'000'000, 21, flat, QStringLiteral("north")),
        };
        // The north sweep at 2000 ms, the only one that failed a limit.
        rows[2].limitFailed = true;
        ASSERT_TRUE(WriteRecording(path_, rows));
        ASSERT_TRUE(reader_.open(path_)) << reader_.errorString().toStdString();
    }

    // (start ms, station) of every sweep of a pass.
    std::vector<std::pair<std::int64_t, QString>> pass(const RecordingFilter &filter)
    {
        std::vector<std::pair<std::int64_t, QString>> seen;
        // Each call starts a new pass on the same reader, whatever the pass before it did.
        EXPECT_TRUE(reader_.begin(filter));
        SweepRecord r;
        while (reader_.next(r))
            seen.emplace_back(r.startMs, r.station);
        EXPECT_FALSE(reader_.failed()) << reader_.errorString().toStdString();
        return seen;
    }

    QTemporaryDir dir_;
    QString path_;
    RecordingReader reader_;
};

TEST_F(ReaderTest, PassesGoInTimeOrderWithinTheFilter)
{
    using Seen = std::vector<std::pair<std::int64_t, QString>>;
    const QString n = QStringLiteral("north"), s = QStringLiteral("south");
    struct Case {
        RecordingFilter filter;
        Seen expected;
    };
    // The start of the range is included and the end is not: a limit of 3000 leaves out the sweep
    // at 3000. An unset bound or station does not filter, and a station that does not occur gives
    // an empty pass without an error.
    const Case cases[] = {
        {{}, {{1000, s}, {2000, n}, {2000, s}, {3000, n}, {5000, n}}},
        {{2000, std::nullopt, {}}, {{2000, n}, {2000, s}, {3000, n}, {5000, n}}},
        {{std::nullopt, 3000, {}}, {{1000, s}, {2000, n}, {2000, s}}},
        {{1500, 2500, {}}, {{2000, n}, {2000, s}}},
        {{{}, {}, n}, {{2000, n}, {3000, n}, {5000, n}}},
        {{{}, {}, QStringLiteral("nowhere")}, {}},
        {{6000, std::nullopt, {}}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pass(c.filter), c.expected);
}

TEST_F(ReaderTest, SummaryCountsSweepsRangesStationsAndFailedLimits)
{
    const auto s = reader_.summary();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sweeps, 5);
    EXPECT_EQ(s->limitFailed, 1);
    EXPECT_EQ(s->firstMs, 1000);
    EXPECT_EQ(s->lastMs, 5000);
    // Sweeps are grouped by range and number of points: four with 11 points and one with 21.
    ASSERT_EQ(s->grids.size(), 2U);
    EXPECT_EQ(s->grids[0].points, 11);
    EXPECT_EQ(s->grids[0].sweeps, 4);
    EXPECT_EQ(s->grids[1].stopHz, 300'000'000);
    // Each station is named once, however many sweeps it has.
    EXPECT_EQ(s->stations, (QStringList{QStringLiteral("north"), QStringLiteral("south")}));
    EXPECT_GT(s->sizeBytes, 0);
    EXPECT_EQ(reader_.count({std::nullopt, std::nullopt, QStringLiteral("south")}), 2);
    EXPECT_EQ(reader_.property(QStringLiteral("analyzer_info")), QStringLiteral("Rodedu test"));
}

TEST_F(ReaderTest, SeekAndStepsFollowTimeThenArrival)
{
    struct Case {
        std::int64_t ms;
        std::int64_t expectedMs;
    };
    // At or after the time, else the last one before it.
    for (const Case c :
         {Case{0, 1000}, Case{1000, 1000}, Case{1001, 2000}, Case{4000, 5000}, Case{9000, 5000}}) {
        // 1001 goes on to 2000 although 1000 is nearer. Nothing follows 9000, so it falls back to
        // 5000.
        const auto r = reader_.seek(c.ms);
        ASSERT_TRUE(r) << c.ms;
        EXPECT_EQ(r->startMs, c.expectedMs) << c.ms;
    }
    auto r = reader_.seek(0);
    std::vector<std::int64_t> forward;
    // Both sweeps at 2000 must appear. A step that looked only at the time would either miss the
    // second or return to the first without end.
    for (; r; r = reader_.after(*r))
        forward.push_back(r->startMs);
    EXPECT_EQ(forward, (std::vector<std::int64_t>{1000, 2000, 2000, 3000, 5000}));
    // Starts past the end, which lands on the last sweep, and must give the same sweeps in
    // reverse.
    r = reader_.seek(9000);
    std::vector<std::int64_t> back;
    for (; r; r = reader_.before(*r))
        back.push_back(r->startMs);
    EXPECT_EQ(back, (std::vector<std::int64_t>{5000, 3000, 2000, 2000, 1000}));

    const auto last = reader_.seek(3000);
    ASSERT_TRUE(last);
    // Gives at most three sweeps, the given one last and the oldest first: 2000, 2000, 3000. The
    // one at 1000 no longer fits.
    const auto recent = reader_.upTo(*last, 3);
    ASSERT_EQ(recent.size(), 3U);
    EXPECT_EQ(recent.front().startMs, 2000);
    EXPECT_EQ(recent.back().startMs, 3000);
    // North has only two sweeps up to 3000, so the result is shorter than asked for.
    EXPECT_EQ(reader_.upTo(*last, 3, QStringLiteral("north")).size(), 2U);
    // The first sweep of all, at 1000, is from south and is passed over.
    EXPECT_EQ(reader_.seek(0, QStringLiteral("north"))->startMs, 2000);
}

TEST(ReaderRefuses, WhatIsNoRecordingOfAKnownVersion)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString garbage = dir.filePath(QStringLiteral("garbage.sqlite"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QString newer = dir.filePath(QStringLiteral("newer.sqlite"));
    // A valid recording at first, so its version number is the only reason left to refuse it.
    ASSERT_TRUE(WriteRecording(newer, {MakeSweep(0, 1, 2, 1, [](int) { return 0.0; })}));
    {
        // A second connection under its own name; the scope ends it before removeDatabase is
        // called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bump"));
        db.setDatabaseName(newer);
        ASSERT_TRUE(db.open());
        // One above the version this code knows, as a later program would write.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = %1").arg(RecordingSchema::kVersion + 1));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bump"));
    const QString missing = dir.filePath(QStringLiteral("missing.sqlite"));

    // The last path is a folder, which exists but cannot be opened as a database.
    for (const QString &path : {garbage, newer, missing, dir.path()}) {
        RecordingReader reader;
        EXPECT_FALSE(reader.open(path)) << path.toStdString();
        EXPECT_FALSE(reader.errorString().isEmpty());
    }
    // Opening must not have made a database of the missing file.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(ReaderRefuses, ARowWhoseLevelsDoNotMatchItsPoints)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.sqlite"));
    SweepRecord bad = MakeSweep(2000, 1000, 2000, 10, [](int) { return -50.0; });
    // The record still claims 10 points. The writer stores it as it is, so the mismatch is left
    // for the reader to find.
    bad.levels.resize(9);
    // A good row comes first, so the error shows up in the middle of a pass and not at open or
    // begin.
    ASSERT_TRUE(WriteRecording(path, {MakeSweep(1000, 1000, 2000, 10, [](int) { return -50.0; }), bad}));
    RecordingReader reader;
    ASSERT_TRUE(reader.open(path));
    ASSERT_TRUE(reader.begin());
    SweepRecord r;
    EXPECT_TRUE(reader.next(r));
    EXPECT_FALSE(reader.next(r));
    // next returned false just as at the end of a recording; only failed shows that the row was
    // rejected.
    EXPECT_TRUE(reader.failed());
}

} // namespace
} // namespace QV
