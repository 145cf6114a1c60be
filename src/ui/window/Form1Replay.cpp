/*
 * Adds playback of recordings to the window. buildReplay creates the player and its bar, and
 * connectReplay then wires them to the menu and the session, so the two must run in that order.
 * Opening and closing go through the player, and the window changes its look only when the session
 * reports replayChanged.
 */
#include "ui/window/Form1.h"

#include "session/RecordingPlayer.h"
#include "ui/replay/ReplayBar.h"
#include "ui/waterfall/Waterfall.h"
#include "ui/window/DialogFolder.h"

#include <QAction>
#include <QFileDialog>
#include <QVBoxLayout>

namespace QV {

namespace {
const QString kWindowTitle = QStringLiteral("Rodedu Spectrum Analyzer");
} // namespace

void Form1::buildReplay(QWidget *page, QVBoxLayout *layout)
{
    // The window owns the player and the page owns the bar, which works on the player by
    // reference.
    player_ = new RecordingPlayer(session_, this);
    replayBar_ = new ReplayBar(*player_, page);
    replayBar_->hide();
    layout->addWidget(replayBar_);
}

void Form1::connectReplay()
{
    // A seek fills the waterfall from the recording, so its rows end at the sweep on show.
    connect(player_, &RecordingPlayer::historyCleared, this, [this] { waterfall_->clearHistory(); });
    connect(&session_, &Session::replayChanged, this, &Form1::showReplay);
    connect(actions.value(QStringLiteral("openRecordingToolStripMenuItem")), &QAction::triggered, this,
            [this] {
                const QString name =
                    QFileDialog::getOpenFileName(this, QStringLiteral("Open Recording"), DialogFolder(),
                                                 QStringLiteral("recording (*.sqlite)"));
                if (!name.isEmpty())
                    (void)openRecording(name);
            });
    connect(actions.value(QStringLiteral("closeRecordingToolStripMenuItem")), &QAction::triggered, this,
            &Form1::closeRecording);
    // Called once by hand, so that title, bar and menu item are right before the first
    // replayChanged.
    showReplay();
}

bool Form1::openRecording(const QString &path)
{
    return player_->open(path);
}

void Form1::closeRecording()
{
    player_->close();
}

void Form1::showReplay()
{
    const bool replaying = session_.replaying();
    replayBar_->setVisible(replaying);
    if (QAction *close = actions.value(QStringLiteral("closeRecordingToolStripMenuItem")))
        close->setEnabled(replaying);
    showButtons();
    setWindowTitle(replaying ? kWindowTitle + QStringLiteral(" - Replay ") + session_.replayName()
                             : kWindowTitle);
    // True skips the rate limit, so the change shows at once.
    showStatus(true);
}

} // namespace QV
