/*
 * Drives the window against a simulated analyzer and checks that sweeps recorded through the
 * record menu action reach a database file. Each test answers the file dialog through a callback
 * that returns a path under the test's temporary folder, then triggers the action to begin. One
 * test compares three figures for the same run, the sweep ends counted by the harness, the status
 * text and the rows in the file; the other uses a path whose folder does not exist and expects a
 * single message.
 */
#include "../ui/window/WindowWidgets.h"
#include "WindowHarness.h"

#include "recording/RecordingSchema.h"
#include "session/SessionRecorder.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

using namespace QV;
using namespace QV::e2e;

// Returns -1 when opening, preparing or counting fails, so a broken file can't pass for an empty
// recording, which gives 0.
int RowsIn(const QString &path)
{
    int rows = -1;
    {
        RecordingTarget target;
        target.path = path;
        QString error;
        auto db = OpenRecordingDatabase(target, QStringLiteral("window-test"), &error);
        if (db && RecordingSchema::prepareForReading(*db, RecordingBackend::Sqlite, &error)) {
            QSqlQuery q(*db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM sweeps")) && q.next())
                rows = q.value(0).toInt();
        }
    }
    // The query and the database handle must be gone before their connection name is removed,
    // because Qt warns about a connection still in use; the inner block above ends their lifetime
    // first.
    QSqlDatabase::removeDatabase(QStringLiteral("window-test"));
    return rows;
}

class RecordingWindow : public WindowHarness {};

TEST_F(RecordingWindow, RecordsAcrossSingleRunAndAReconnectUntilStopRecording)
{
    const QString link = tempPath(QStringLiteral("link"));
    // The analyzer goes away within the run's fourth 300-point sweep and is back 0.7 s later.
    startSim({QStringLiteral("--link"), link, QStringLiteral("--back-after"), QStringLiteral("700"),
              QStringLiteral("--hangup-after"), QStringLiteral("6000")});
    Form1 &form = startWindow(link);
    const QString path = tempPath(QStringLiteral("window.sqlite"));
    QString suggested;
    form.setRecordingDialog([&](Form1 &, const QString &name) {
        suggested = name;
        return path;
    });
    QAction *record = form.menuAction(QStringLiteral("recordToolStripMenuItem"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->text(), QStringLiteral("&Record..."));
    record->trigger();
    EXPECT_EQ(
        QFileInfo(suggested).absolutePath(),
        QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^rodedu-\\d{8}-\\d{6}\\.sqlite$"))
                    .match(QFileInfo(suggested).fileName())
                    .hasMatch())
        << suggested.toStdString();
    EXPECT_EQ(record->text(), QStringLiteral("Stop Recording"));
    // Taken once recording is on, so the difference computed later counts only sweeps that ended
    // while it was running.
    const int before = sweepsEnded_;

    ASSERT_TRUE(singleSweep());
    WindowButton(form, "ContinousSweep")->click();
    // The link exists at this point, so waiting only for it to be present would succeed at once;
    // seeing it vanish first proves the connection really dropped.
    ASSERT_TRUE(WaitFor([&] { return !QFileInfo::exists(link); }));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(link); }));
    ASSERT_TRUE(waitSweeps(2));
    WindowButton(form, "ContinousSweep")->click();
    // The sweep in flight at STOP still ends, and is recorded.
    ASSERT_TRUE(WaitFor([&] { return !form.session().sweeping(); }));
    const int recorded = sweepsEnded_ - before;
    ASSERT_TRUE(WaitFor([&] {
        // The text after the number matters: a bare "Recording: 1" would also match "Recording: 12
        // sweeps".
        return form.recordingStatus().startsWith(QStringLiteral("Recording: %1 sweeps, ").arg(recorded));
    })) << form.recordingStatus().toStdString()
        << " after " << recorded << " sweep ends";
    EXPECT_TRUE(form.recordingStatus().endsWith(QStringLiteral(" MB")))
        << form.recordingStatus().toStdString();

    record->trigger();
    EXPECT_EQ(record->text(), QStringLiteral("&Record..."));
    EXPECT_TRUE(form.recordingStatus().isEmpty());
    // Read only after the recording has stopped; one row is expected for each sweep end, including
    // those after the reconnect.
    EXPECT_EQ(RowsIn(path), recorded);
}

TEST_F(RecordingWindow, AFileThatCannotBeWrittenStopsTheRecordingWithOneMessage)
{
    startSim();
    Form1 &form = startWindow(sim_->path());
    const QString path = tempPath(QStringLiteral("no-such-folder/r.sqlite"));
    form.setRecordingDialog([&](Form1 &, const QString &) { return path; });
    QAction *record = form.menuAction(QStringLiteral("recordToolStripMenuItem"));
    record->trigger();
    ASSERT_TRUE(WaitFor([&] { return !form.session().recorder().active(); }));
    EXPECT_EQ(record->text(), QStringLiteral("&Record..."));
    // Sweeping after the recording has stopped gives a second message the chance to appear before
    // the count of exactly one is checked.
    ASSERT_TRUE(singleSweep());
    const QString expected =
        QStringLiteral("Recording stopped: cannot write %1: the folder %2 does not exist")
            .arg(path, QFileInfo(path).absolutePath());
    EXPECT_EQ(countMessages(expected), 1) << messageTexts().join(QLatin1Char('\n')).toStdString();
}

} // namespace
