#include "../integration/Simulator.h"
#include "HeadlessRecorder.h"
#include "recording/RecordingOptions.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace QV {
namespace {

using test::HeadlessRecorder;
using test::RecordingFileReader;
using test::Simulator;
using test::SweepEndsLogged;

constexpr int kDeadlineMs = 30'000;

class HeadlessRecording : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString file(const QString &name) const { return dir_.filePath(name); }
    QString config() const { return dir_.filePath(QStringLiteral("config")); }

    QTemporaryDir dir_;
};

TEST_F(HeadlessRecording, DurationEndsTheRunWithEverySweepEndRecordedOnce)
{
    const QString log = file(QStringLiteral("sim.log"));
    Simulator sim({QStringLiteral("--log"), log});
    const QString rec = file(QStringLiteral("run.sqlite"));
    HeadlessRecorder app(config(), sim.path(),
                         {QStringLiteral("--record"), rec, QStringLiteral("--duration"), "3"});
    ASSERT_EQ(app.waitForExit(), 0) << app.errors().toStdString();
    RecordingFileReader reader(rec);
    ASSERT_TRUE(reader.readable());
    EXPECT_EQ(reader.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    const std::vector<SweepRecord> rows = reader.rows();
    ASSERT_GT(rows.size(), 2U);
    EXPECT_EQ(static_cast<int>(rows.size()), SweepEndsLogged(log));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].points, 300);
        EXPECT_EQ(rows[i].levels.size(), 300U);
        EXPECT_LE(rows[i].startMs, rows[i].endMs);
        if (i > 0) {
            EXPECT_GE(rows[i].startMs, rows[i - 1].endMs - 1);
        }
    }
    const RecordingDescription description = RecordingSchema::readDescription(reader.db());
    EXPECT_FALSE(description.programVersion.isEmpty());
    EXPECT_EQ(description.portName, sim.path());
    EXPECT_TRUE(description.analyzerInfo.contains(QLatin1String("Rodedu")))
        << description.analyzerInfo.toStdString();
    EXPECT_FALSE(description.analyzerInfo.contains(QLatin1String("ch>")));
}

TEST_F(HeadlessRecording, KillNineLosesAtMostTheLastSecond)
{
    const QString log = file(QStringLiteral("sim.log"));
    Simulator sim({QStringLiteral("--log"), log});
    const QString rec = file(QStringLiteral("killed.sqlite"));
    HeadlessRecorder app(config(), sim.path(), {QStringLiteral("--record"), rec});
    ASSERT_TRUE(app.process().waitForStarted());
    const auto rows = [&] {
        RecordingFileReader reader(rec);
        return reader.scalar(QStringLiteral("SELECT count(*) FROM sweeps")).toInt();
    };
    // Past the start-up, so the sweeps before the kill are ones of steady sweeping.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() >= 10; }, kDeadlineMs));
    // Every sweep that has ended by now is committed within a second, whatever comes after it.
    const int ended = SweepEndsLogged(log);
    [[maybe_unused]] const bool committed = QTest::qWaitFor([&] { return rows() >= ended; }, 1000);
    ::kill(static_cast<pid_t>(app.process().processId()), SIGKILL);
    ASSERT_TRUE(app.process().waitForFinished(kDeadlineMs));
    RecordingFileReader reader(rec);
    ASSERT_TRUE(reader.readable());
    EXPECT_EQ(reader.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_GE(reader.scalar(QStringLiteral("SELECT count(*) FROM sweeps")).toInt(), ended)
        << "a sweep that ended more than a second before the kill is not in the file";
}

TEST_F(HeadlessRecording, IntervalKeepsOneRowPerInterval)
{
    Simulator sim;
    const QString rec = file(QStringLiteral("survey.sqlite"));
    HeadlessRecorder app(config(), sim.path(),
                         {QStringLiteral("--record"), rec, QStringLiteral("--duration"), "3",
                          QStringLiteral("--record-interval"), "0.5", QStringLiteral("--record-reduce"),
                          "max"});
    ASSERT_EQ(app.waitForExit(), 0) << app.errors().toStdString();
    RecordingFileReader reader(rec);
    ASSERT_TRUE(reader.readable());
    const std::vector<SweepRecord> rows = reader.rows();
    ASSERT_GE(rows.size(), 3U);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_GT(rows[i].endMs / 500, rows[i - 1].endMs / 500)
            << "rows " << i - 1 << " and " << i << " share an interval";
}

TEST_F(HeadlessRecording, MaxSizeStartsTheNextFile)
{
    const QString log = file(QStringLiteral("sim.log"));
    Simulator sim({QStringLiteral("--points-per-second"), "0", QStringLiteral("--log"), log});
    const QString rec = file(QStringLiteral("split.sqlite"));
    HeadlessRecorder app(config(), sim.path(),
                         {QStringLiteral("--record"), rec, QStringLiteral("--duration"), "3",
                          QStringLiteral("--record-max-size"), "64k"});
    ASSERT_EQ(app.waitForExit(), 0) << app.errors().toStdString();
    int rows = 0;
    int files = 0;
    for (int n = 1; QFile::exists(NumberedRecordingPath(rec, n)); ++n, ++files) {
        RecordingFileReader reader(NumberedRecordingPath(rec, n));
        ASSERT_TRUE(reader.readable()) << n;
        rows += reader.scalar(QStringLiteral("SELECT count(*) FROM sweeps")).toInt();
    }
    EXPECT_GE(files, 2);
    EXPECT_EQ(rows, SweepEndsLogged(log));
}

TEST_F(HeadlessRecording, AFullDiskStopsTheRecordingButNotTheRun)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    const QString disk = file(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"),
                                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                 QStringLiteral("size=2m"), QStringLiteral("tmpfs"), disk}),
              0);
    const QString log = file(QStringLiteral("sim.log"));
    int endsAtFailure = 0;
    int ends = 0;
    int rows = 0;
    QString errors;
    {
        Simulator sim({QStringLiteral("--points-per-second"), "0", QStringLiteral("--log"), log});
        const QString rec = QDir(disk).filePath(QStringLiteral("full.sqlite"));
        HeadlessRecorder app(config(), sim.path(), {QStringLiteral("--record"), rec});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return app.errors().contains(QLatin1String("Recording stopped:")); }, kDeadlineMs));
        endsAtFailure = SweepEndsLogged(log);
        // The run goes on without its recording.
        EXPECT_TRUE(QTest::qWaitFor([&] { return SweepEndsLogged(log) >= endsAtFailure + 20; }, kDeadlineMs));
        app.process().terminate();
        const int code = app.waitForExit();
        errors = app.errors();
        EXPECT_EQ(code, 0) << errors.toStdString();
        ends = SweepEndsLogged(log);
        RecordingFileReader reader(rec);
        EXPECT_TRUE(reader.readable());
        EXPECT_EQ(reader.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        rows = reader.scalar(QStringLiteral("SELECT count(*) FROM sweeps")).toInt();
    }
    QProcess::execute(QStringLiteral("umount"), {disk});
    EXPECT_EQ(errors.count(QStringLiteral("Recording stopped:")), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("the disk is full"))) << errors.toStdString();
    EXPECT_GT(rows, 0);
    EXPECT_LE(rows, endsAtFailure);
    EXPECT_GE(ends, endsAtFailure + 20);
}

} // namespace
} // namespace QV
