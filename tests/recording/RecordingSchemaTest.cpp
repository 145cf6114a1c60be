#include "recording/RecordingSchema.h"
#include "sweep/TraceStore.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace QV {
namespace {

// One SQLite connection to a file in a fresh folder, removed with the fixture.
class RecordingFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("r.sqlite"));
        open();
    }
    void TearDown() override { close(); }

    void open()
    {
        QString error;
        RecordingTarget target;
        target.path = path_;
        auto db = OpenRecordingDatabase(target, QStringLiteral("schema-test"), &error);
        ASSERT_TRUE(db) << error.toStdString();
        db_ = *db;
    }
    void close()
    {
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("schema-test"));
    }
    void exec(const QString &statement)
    {
        QSqlQuery query(db_);
        ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
    }
    QVariant scalar(const QString &statement)
    {
        QSqlQuery query(db_);
        if (!query.exec(statement) || !query.next())
            return {};
        return query.value(0);
    }

    QTemporaryDir dir_;
    QString path_;
    QSqlDatabase db_;
};

SweepRecord SampleSweep()
{
    SweepRecord r;
    r.station = QStringLiteral("roof");
    r.startMs = 1'790'000'000'123;
    r.endMs = 1'790'000'000'456;
    r.startHz = 88'000'000;
    r.stopHz = 108'000'000;
    r.points = 4;
    r.rbw = QStringLiteral("auto");
    r.attenuation = QStringLiteral("10");
    r.averaging = QStringLiteral("max hold");
    r.spur = 1;
    r.maxLevel = -10;
    r.minLevel = -110;
    r.chain = QStringLiteral("LNA +20 dB");
    r.limitFailed = true;
    r.levels = {-97.5F, -12.25F, std::numeric_limits<float>::lowest(), 0.0F};
    return r;
}

TEST_F(RecordingFile, NewFileGetsTablesVersionAndDescription)
{
    QString error;
    const RecordingDescription description{QStringLiteral("1.0.1.2"), QStringLiteral("Rodedu v1"),
                                           QStringLiteral("/dev/serial/by-id/x"),
                                           QStringLiteral("2026-12-21T06:00:00Z")};
    ASSERT_TRUE(RecordingSchema::prepareForWriting(db_, RecordingBackend::Sqlite, description, &error))
        << error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA user_version")).toInt(), RecordingSchema::kVersion);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT value FROM recording WHERE key = 'schema_version'")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(RecordingSchema::readDescription(db_), description);
    EXPECT_TRUE(RecordingSchema::prepareForReading(db_, RecordingBackend::Sqlite, &error))
        << error.toStdString();
}

TEST_F(RecordingFile, ReopeningKeepsTheFirstDescription)
{
    QString error;
    RecordingDescription first;
    first.analyzerInfo = QStringLiteral("first");
    RecordingDescription second;
    second.analyzerInfo = QStringLiteral("second");
    ASSERT_TRUE(RecordingSchema::prepareForWriting(db_, RecordingBackend::Sqlite, first, &error))
        << error.toStdString();
    ASSERT_TRUE(RecordingSchema::prepareForWriting(db_, RecordingBackend::Sqlite, second, &error))
        << error.toStdString();
    EXPECT_EQ(RecordingSchema::readDescription(db_).analyzerInfo, QStringLiteral("first"));
}

TEST_F(RecordingFile, SweepRowRoundTripsThroughBoundValues)
{
    QString error;
    ASSERT_TRUE(RecordingSchema::prepareForWriting(db_, RecordingBackend::Sqlite, {}, &error));
    SweepRecord sweep = SampleSweep();
    sweep.station = QStringLiteral("it's; DROP TABLE sweeps; --");
    QSqlQuery insert(db_);
    ASSERT_TRUE(insert.prepare(RecordingSchema::insertSweepStatement(RecordingBackend::Sqlite)));
    RecordingSchema::bindSweep(insert, sweep);
    ASSERT_TRUE(insert.exec());
    QSqlQuery select(db_);
    ASSERT_TRUE(select.exec(QStringLiteral("SELECT %1 FROM sweeps").arg(RecordingSchema::sweepColumns())));
    ASSERT_TRUE(select.next());
    sweep.id = 1;
    EXPECT_EQ(RecordingSchema::readSweep(select), sweep);
    EXPECT_EQ(scalar(QStringLiteral("SELECT length(levels) FROM sweeps")).toInt(), 16);
}

// Each case leaves the file in a state a reader must refuse.
TEST_F(RecordingFile, ReaderRefusesWhatItCannotRead)
{
    struct Case {
        const char *name;
        QStringList statements;
        const char *errorWord;
        bool writable; // a writer may still make it a recording
    };
    const Case cases[] = {
        {"empty file", {}, "not a recording", true},
        {"other tables", {"CREATE TABLE t (x)"}, "not a recording", false},
        {"newer version",
         {"CREATE TABLE recording (key TEXT PRIMARY KEY, value TEXT)", "PRAGMA user_version = 2"},
         "newer",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        close();
        QFile::remove(path_);
        open();
        for (const QString &statement : c.statements)
            exec(statement);
        QString error;
        EXPECT_FALSE(RecordingSchema::prepareForReading(db_, RecordingBackend::Sqlite, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.errorWord))) << error.toStdString();
        EXPECT_EQ(RecordingSchema::prepareForWriting(db_, RecordingBackend::Sqlite, {}, &error), c.writable);
    }
}

TEST(LevelsBlob, IsFloat32LittleEndian)
{
    const std::vector<float> levels{1.0F, -120.5F};
    const QByteArray blob = EncodeLevels(levels);
    EXPECT_EQ(blob.toHex(), QByteArray("0000803f0000f1c2"));
    EXPECT_EQ(DecodeLevels(blob), levels);
    EXPECT_TRUE(DecodeLevels(QByteArray("abc")).empty());
}

// A recording's point frequencies are the live trace's x values, point for point.
TEST(RecordPointHz, MatchesTheTrace)
{
    struct Case {
        std::int64_t lo, hi;
        int points;
    };
    for (const Case c :
         {Case{0, 350'000'000, 300}, Case{88'000'000, 108'000'000, 7}, Case{1, 6'000'000'000, 100'000}}) {
        TraceStore trace;
        trace.SetPoints(c.points, c.lo, c.hi, false);
        SweepRecord record;
        record.startHz = c.lo;
        record.stopHz = c.hi;
        record.points = c.points;
        for (int i = 0; i < c.points; i += std::max(1, c.points / 97))
            ASSERT_EQ(RecordPointHz(record, i) / 1e6, trace.Measurement.points[static_cast<std::size_t>(i)].x)
                << i;
    }
}

} // namespace
} // namespace QV
