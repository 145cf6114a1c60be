/*
 * Carries out the menu and button operations for the port, the log, the stored trace and the
 * screen capture. Device traffic reaches the newest log window through appendLogLines, while
 * AddLog gathers command lines that flushCommandLog later writes to logBox in one edit. The
 * storage operations keep their state in three marks: a handler copies them into a
 * StorageMenuState, lets a helper change it, copies results back and ends in applyStorageState.
 */
#include "ui/Form1.h"

#include "analysis/StoredTrace.h"
#include "device/DeviceLink.h"
#include "storage/PictureFile.h"
#include "ui/About.h"
#include "ui/Logger.h"
#include "ui/MessagePresenter.h"
#include "ui/NormalizeBox.h"
#include "ui/SerialPortSelector.h"
#include "ui/SpectrumChart.h"

#include <QAction>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace QV {

// Returns true when the caller must stop; the user has then already been told why.
bool Form1::refuseWhileSweeping()
{
    // Probes would collide with a scan on the line, so any sweep in flight refuses them.
    if (!SingleSweep->isEnabled() || ContinousSweep->text() == QStringLiteral("STOP")) {
        showMessage(QStringLiteral("Stop sweeping before changing the serial port"), QStringLiteral("Error"),
                    2);
        return true;
    }
    return false;
}

void Form1::connectToolStripMenuItem_Click()
{
    if (refuseWhileSweeping())
        return;
    openPortDialog();
}

void Form1::showPortSelector()
{
    SerialPortSelector selector(*device_, this, device_->portName(),
                                [this](const DeviceMessage &m) { presenter_->show(m); });
    selector.exec();
    // The dialog is modal, so by now any change of port has happened and the title can follow it.
    UpdateTitle();
}

void Form1::viewLogToolStripMenuItem_Click()
{
    auto *logger = new Logger;
    // From here on only the new window receives lines; an older one still open gets no more.
    LoggerBox = logger;
    // Lines of jobs posted before this "info" are still on their way; none of them belongs here.
    loggerAwaitsInfo_ = true;
    logger->show();
    logging = 1;
    // Logging must be on before "info" is sent, because appendLogLines drops everything until it
    // sees that command's line.
    device_->setLogging(true);
    device_->Send(QStringLiteral("info"));
}

Logger *Form1::logWindow() const
{
    // The QPointer turns null by itself when the window is deleted.
    return LoggerBox;
}

void Form1::appendLogLines(const QStringList &lines)
{
    // A closed log window is gone (it deletes itself), so its lines are discarded.
    if (!LoggerBox)
        return;
    if (!loggerAwaitsInfo_)
        return LoggerBox->AddLogs(lines);
    const qsizetype first = lines.indexOf(QStringLiteral(">>info"));
    if (first < 0)
        return;
    loggerAwaitsInfo_ = false;
    // With the lines "a", ">>info", "b" the index is 1, so ">>info" and "b" are passed on. Later
    // batches go through whole.
    LoggerBox->AddLogs(lines.mid(first));
}

void Form1::AddLog(const QString &t)
{
    if (!control<QCheckBox>(QStringLiteral("loggingOnBox"))->isChecked())
        return;
    // Lines are gathered and appended in one edit per event-loop pass.
    pendingCommandLog_ << t;
    // A zero timeout fires once the event loop gets control, so lines added in one burst share a
    // single flush.
    if (!logFlushTimer_.isActive())
        logFlushTimer_.start(0);
}

void Form1::flushCommandLog()
{
    if (pendingCommandLog_.isEmpty())
        return;
    QString text;
    for (const QString &line : pendingCommandLog_)
        text += QStringLiteral("\r\n") + line;
    pendingCommandLog_.clear();
    // A cursor of its own appends at the end without replacing what the user has selected in
    // logBox.
    QTextCursor cursor(logBox->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

void Form1::aboutToolStripMenuItem_Click()
{
    About about(this);
    about.exec();
}

// Makes the ticks, the subtract field and the chart agree with the three marks. It sets each tick
// outright, so it also undoes a tick that the click itself flipped.
void Form1::applyStorageState()
{
    actions.value(QStringLiteral("subtractToolStripMenuItem"))->setChecked(subtractMark_);
    actions.value(QStringLiteral("recallToolStripMenuItem"))->setChecked(showStoredMark_);
    actions.value(QStringLiteral("normalizeToolStripMenuItem"))->setChecked(normalizedMark_);
    subtract = subtractMark_ ? 1 : 0;
    trace_.touch();
    chart1->refresh();
}

namespace {

StorageMenuState menuState(bool subtractMark, bool showStored, bool normalized)
{
    StorageMenuState state;
    state.subtract = subtractMark;
    state.showStored = showStored;
    state.normalized = normalized;
    return state;
}

} // namespace

void Form1::storeToolStripMenuItem_Click()
{
    Store(trace_);
    chart1->refresh();
}

void Form1::subtractToolStripMenuItem_Click()
{
    StorageMenuState state = menuState(subtractMark_, showStoredMark_, normalizedMark_);
    ToggleSubtract(state);
    // Only the mark this operation owns is copied back; normalizing below copies all three.
    subtractMark_ = state.subtract;
    applyStorageState();
}

void Form1::recallToolStripMenuItem_Click()
{
    StorageMenuState state = menuState(subtractMark_, showStoredMark_, normalizedMark_);
    ToggleShowStored(trace_, state);
    showStoredMark_ = state.showStored;
    applyStorageState();
}

void Form1::normalizeToolStripMenuItem_Click()
{
    StorageMenuState state = menuState(subtractMark_, showStoredMark_, normalizedMark_);
    LevelAxis axis;
    // Switching off needs no level, so the box is shown only when switching on.
    if (normalizedMark_) {
        axis = NormalizeOff(state, maxLevel, minLevel);
    } else {
        NormalizeBox box(this, [this](const DeviceMessage &m) { presenter_->show(m); });
        if (box.exec() != QDialog::Accepted) {
            // Nothing was normalized, but the click may have flipped the tick; this puts it back.
            applyStorageState();
            return;
        }
        const NormalizeRequest request = ReadNormalizeLevel(box.levelText(), QLocale());
        if (request.message) {
            showMessage(request.message->text, request.message->caption, 0);
            applyStorageState();
            return;
        }
        // No message and no level means there is nothing to apply and nothing to report.
        if (!request.level) {
            applyStorageState();
            return;
        }
        axis = NormalizeOn(trace_, state, *request.level, maxLevel, minLevel);
    }
    subtractMark_ = state.subtract;
    showStoredMark_ = state.showStored;
    normalizedMark_ = state.normalized;
    chart1->setYRange(axis.maximum, axis.minimum);
    applyStorageState();
}

void Form1::captureButton_Click()
{
    captureButton->setEnabled(false);
    captureProgress->setValue(0);
    device_->capture();
}

void Form1::saveCaptureButton_Click()
{
    // Both are required: a capture must have been taken and the label must hold a picture.
    if (!captureTaken_ || captureBox->pixmap().isNull()) {
        showMessage(QStringLiteral("Capture a screen before saving it"), QStringLiteral("Error"), 2);
        return;
    }
    QString selected;
    const QString name = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save an Image File"), QString(),
        QStringLiteral("Jpeg Image (*.jpg);;Bitmap Image (*.bmp);;Gif Image (*.gif)"), &selected);
    if (name.isEmpty())
        return;
    const QStringList filters{QStringLiteral("Jpeg Image (*.jpg)"), QStringLiteral("Bitmap Image (*.bmp)"),
                              QStringLiteral("Gif Image (*.gif)")};
    // The position in the list becomes the file type: the bitmap filter gives 1, and an unknown or
    // empty filter gives -1, raised to 0 for JPEG. Reordering the list would change the types.
    const int type = std::max(0, static_cast<int>(filters.indexOf(selected)));
    const QString error = SaveScreenImage(captureBox->pixmap().toImage(), name, type);
    if (!error.isEmpty())
        showMessage(error, QStringLiteral("Error"), 2);
}

} // namespace QV
