/*
 * Ties the window's buttons, menu items and chart mouse signals to handlers that collect what is
 * needed from the user and pass the work to session_, its recorder or the chart. connectMenus has
 * to run after the widgets, the actions table and the replay player exist, because it connects to
 * them by pointer. Handlers that open a file dialog stop at an empty answer, before any file is
 * read or written. Log text takes two separate paths: appendLogLines feeds a log window opened on
 * demand, while AddLog gathers lines that a timer writes to the box inside the window.
 */
#include "ui/window/Form1.h"

#include "session/SessionRecorder.h"
#include "storage/FileNames.h"
#include "storage/PictureFile.h"
#include "ui/chart/ChartExport.h"
#include "ui/chart/SpectrumChart.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/BandSetupBox.h"
#include "ui/dialogs/ExportSizeBox.h"
#include "ui/dialogs/Logger.h"
#include "ui/dialogs/NormalizeBox.h"
#include "ui/dialogs/SerialPortSelector.h"
#include "ui/window/MessagePresenter.h"
#include "ui/window/Shortcuts.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

namespace QV {

void Form1::connectMenus()
{
    connect(SingleSweep, &QPushButton::clicked, this, &Form1::SingleSweep_Click);
    connect(ContinousSweep, &QPushButton::clicked, this, &Form1::ContinousSweep_Click);
    connect(autoAttenuate, &QPushButton::clicked, &session_, &Session::autoAttenuate_Click);
    connect(captureButton, &QPushButton::clicked, this, &Form1::captureButton_Click);
    connect(saveCaptureButton, &QPushButton::clicked, this, &Form1::saveCaptureButton_Click);

    connect(chart1, &SpectrumChart::chartMousePressed, this, &Form1::chart1_MouseDown);
    connect(chart1, &SpectrumChart::chartWheelTurned, this, &Form1::chart1_Wheel);
    connect(chart1, &SpectrumChart::chartWheelZoom, this, &Form1::chart1_WheelAt);
    connect(chart1, &SpectrumChart::chartMouseMoved, this, &Form1::chart1_MouseMove);
    // The release is handled first, so a drag has ended before the point menu opens. The position
    // is local to the chart and popup wants screen coordinates, hence mapToGlobal.
    connect(chart1, &SpectrumChart::chartMouseReleased, this,
            [this](Qt::MouseButton button, const QPoint &pos) {
                chart1_MouseUp();
                if (button == Qt::RightButton)
                    pointMenu->popup(chart1->mapToGlobal(pos));
            });
    connect(chart1, &SpectrumChart::chartMouseLeft, this, &Form1::chart1_MouseLeave);
    // Only the actions in pointMenu at this moment get a handler. savedCursorX is read through
    // this when the entry is triggered, so the entry acts on the value of that moment and not on
    // the one at connection time.
    for (QAction *action : pointMenu->actions()) {
        if (!action->isSeparator())
            connect(action, &QAction::triggered, this,
                    [this, action] { pointMenuEntry(action->objectName(), savedCursorX); });
    }

    // Looks the action up by its name in the actions table, so the string must match the key
    // exactly; an unknown name gives connect nothing to attach to. With this as context, the
    // handlers are dropped together with the window.
    auto menuItem = [this](const char *name, auto handler) {
        connect(actions.value(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    menuItem("connectToolStripMenuItem", [this] { connectToolStripMenuItem_Click(); });
    menuItem("loadSettingsToolStripMenuItem", [this] { loadSettingsToolStripMenuItem_Click(); });
    menuItem("saveSettingsToolStripMenuItem", [this] { saveSettingsToolStripMenuItem_Click(); });
    menuItem("recordToolStripMenuItem", [this] { recordToolStripMenuItem_Click(); });
    // Both signals lead to the same refresh, which reads the whole state from the recorder again.
    // A failure signalled by the recorder is shown here, while a refused start comes back as a
    // return value and is shown by recordToolStripMenuItem_Click.
    SessionRecorder &recorder = session_.recorder();
    connect(&recorder, &SessionRecorder::changed, this, &Form1::showRecording);
    connect(&recorder, &SessionRecorder::serverChanged, this, &Form1::showRecording);
    connect(&recorder, &SessionRecorder::failed, this, [this](const QString &reason) {
        session_.showMessage({QStringLiteral("Recording"), reason, MessageIcon::Error});
    });
    menuItem("exitToolStripMenuItem", [this] { exitToolStripMenuItem_Click(); });
    menuItem("viewLogToolStripMenuItem", [this] { viewLogToolStripMenuItem_Click(); });
    menuItem("aboutToolStripMenuItem", [this] { aboutToolStripMenuItem_Click(); });
    menuItem("storeToolStripMenuItem", [this] { session_.store(); });
    // The marks of Subtract, Show stored and Normalize... are the session's to set.
    menuItem("subtractToolStripMenuItem", [this] { session_.toggleSubtract(); });
    menuItem("recallToolStripMenuItem", [this] { session_.toggleShowStored(); });
    menuItem("normalizeToolStripMenuItem", [this] { normalizeToolStripMenuItem_Click(); });
    menuItem("exportChartToolStripMenuItem", [this] { exportChartToolStripMenuItem_Click(); });
    menuItem("copyChartToolStripMenuItem", [this] {
        QApplication::clipboard()->setPixmap(chart1->toPixmap(chart1->width(), chart1->height()));
    });
    // The box starts from the setup in force, and the session gets the edited one only on
    // acceptance, so a cancelled dialog changes nothing.
    menuItem("bandSettingsToolStripMenuItem", [this] {
        BandSetupBox box(session_.bandSetup(), this);
        if (box.exec() == QDialog::Accepted)
            (void)session_.setBandSetup(box.setup());
    });
    // One pair of functions serves both traces: true means the stored trace, false the live one.
    menuItem("saveToolStripMenuItem", [this] { saveTraceToCsv(false); });
    menuItem("saveStoredToolStripMenuItem", [this] { saveTraceToCsv(true); });
    menuItem("loadToolStripMenuItem", [this] { loadTraceFromCsv(false); });
    menuItem("loadStoredToolStripMenuItem", [this] { loadTraceFromCsv(true); });

    // Single shot, so one start gives one flush; AddLog arms the timer again for the next batch.
    // Without it a zero interval would fire on every pass of the event loop.
    logFlushTimer_.setSingleShot(true);
    connect(&logFlushTimer_, &QTimer::timeout, this, &Form1::flushCommandLog);
    connectReplay();
}

void Form1::connectToolStripMenuItem_Click()
{
    // refuseWhileSweeping returns true when the request must be dropped, so the dialog is not even
    // opened during a sweep.
    if (session_.refuseWhileSweeping())
        return;
    openPortDialog();
}

void Form1::showPortSelector()
{
    // The selector reports its messages through the presenter while it is open. The result of exec
    // is not looked at: the view is refreshed after a cancelled dialog as well.
    SerialPortSelector selector(session_, this, session_.portName(),
                                [this](const UserMessage &m) { presenter_->show(m); });
    selector.exec();
    showView();
}

// Creates a window without a parent and makes it the target of appendLogLines. The waiting flag is
// raised before startLogging, so even the first lines this call brings in pass through the filter.
void Form1::viewLogToolStripMenuItem_Click()
{
    auto *logger = new Logger;
    LoggerBox = logger;
    // Lines of jobs posted before this "info" are still on their way; none of them belongs here.
    loggerAwaitsInfo_ = true;
    logger->show();
    session_.startLogging();
}

Logger *Form1::logWindow() const
{
    return LoggerBox;
}

// Passes lines to the log window, holding back everything before the first ">>info" after the
// window was opened.
void Form1::appendLogLines(const LogLines &lines)
{
    // A closed log window is gone (it deletes itself), so its lines are discarded.
    if (!LoggerBox)
        return;
    if (!loggerAwaitsInfo_)
        return LoggerBox->AddLogs(lines);
    // A batch without the marker is dropped whole and the wait goes on. In the batch that has it,
    // the marker line itself is kept: found at index 3 of five lines, mid(3) passes on the last
    // two.
    const qsizetype first = lines.indexOfText(QStringLiteral(">>info"));
    if (first < 0)
        return;
    loggerAwaitsInfo_ = false;
    LoggerBox->AddLogs(lines.mid(first));
}

// Queues one line for the box in the window. The setting is checked when the line arrives, so
// lines already queued are still written if logging is switched off before the flush.
void Form1::AddLog(const QString &t)
{
    if (!session_.state().loggingOnBox)
        return;
    // Lines are gathered and appended in one edit per event-loop pass.
    pendingCommandLog_ << t;
    // An interval of zero fires when control returns to the event loop. A timer already running is
    // left alone, so a burst of lines shares one flush.
    if (!logFlushTimer_.isActive())
        logFlushTimer_.start(0);
}

void Form1::flushCommandLog()
{
    if (pendingCommandLog_.isEmpty())
        return;
    QString text;
    // Each line brings its own leading line break, so "a" and "b" become a break, "a", a break,
    // "b", and follow on from whatever text is there already.
    for (const QString &line : pendingCommandLog_)
        text += QStringLiteral("\r\n") + line;
    pendingCommandLog_.clear();
    // Inserting through a separate cursor at the end of the document does not replace text the
    // user has selected in the box.
    QTextCursor cursor(logBox->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

void Form1::aboutToolStripMenuItem_Click()
{
    About about(this);
    about.exec();
}

void Form1::normalizeToolStripMenuItem_Click()
{
    // The session's state decides between on and off, not the check mark, which the click has
    // already flipped by the time this runs.
    if (session_.state().normalizeToolStripMenuItem) {
        session_.normalizeOff();
        return;
    }
    NormalizeBox box(this);
    if (box.exec() == QDialog::Accepted)
        session_.normalize(box.levelText());
    // A cancelled dialog leaves the item's own check mark toggled: the state puts it back.
    showState();
}

void Form1::saveTraceToCsv(bool stored)
{
    const QString name =
        QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("data file (*.csv)"));
    if (!name.isEmpty())
        (void)session_.saveTrace(WithExtension(name, QStringLiteral("csv")), stored);
}

void Form1::loadTraceFromCsv(bool stored)
{
    const QString name =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("data file (*.csv)"));
    if (!name.isEmpty())
        (void)session_.loadTrace(name, stored);
}

void Form1::loadSettingsToolStripMenuItem_Click()
{
    if (session_.refuseWhileSweeping())
        return;
    const QString name = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("configuration file (*.cfg)"));
    if (!name.isEmpty())
        session_.ReadConfiguration(name);
}

void Form1::saveSettingsToolStripMenuItem_Click()
{
    // A dialog object is used here in place of the static call because it can carry a default
    // suffix: a name typed without one gets cfg from the dialog itself.
    QFileDialog dialog(this, QString(), QString(), QStringLiteral("configuration file (*.cfg)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("cfg"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        (void)session_.WriteConfiguration(dialog.selectedFiles().constFirst());
}

// One menu item both starts and stops: while a recording is active the click ends it and asks
// nothing.
void Form1::recordToolStripMenuItem_Click()
{
    SessionRecorder &recorder = session_.recorder();
    if (recorder.active()) {
        recorder.stop();
        return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The quoted parts are taken literally; unquoted, letters such as the d in the prefix or the s
    // in the suffix would be read as date and time fields. Year first and seconds last makes the
    // names sort by time.
    const QString suggested = QDir(folder).filePath(
        QDateTime::currentDateTime().toString(QStringLiteral("'rodedu-'yyyyMMdd-HHmmss'.sqlite'")));
    // recordingDialog_, when set, answers in place of the file dialog and gets the same suggested
    // path. Either answer then passes through the same empty check and suffix step.
    const QString path = recordingDialog_
                             ? recordingDialog_(*this, suggested)
                             : QFileDialog::getSaveFileName(this, QStringLiteral("Record"), suggested,
                                                            QStringLiteral("recording (*.sqlite)"));
    if (path.isEmpty())
        return;
    RecordingOptions options;
    options.target.path = WithExtension(path, QStringLiteral("sqlite"));
    QString error;
    if (!recorder.start(options, &error))
        session_.showMessage({QStringLiteral("Recording"), error, MessageIcon::Error});
}

// Asks for the size first and the file name second; cancelling either one leaves without writing.
// The size is read from the box at the very end, so box must outlive the name dialog.
void Form1::exportChartToolStripMenuItem_Click()
{
    ExportSizeBox box(chart1->size(), this);
    if (box.exec() != QDialog::Accepted)
        return;
    QString name;
    // A name from exportFileDialog_ is used as it comes; only the file dialog's answer has a
    // suffix added.
    if (exportFileDialog_) {
        name = exportFileDialog_(*this);
    } else {
        // A name typed without a suffix takes the one of the type chosen in the dialog.
        const struct {
            const char *filter;
            const char *suffix;
        } kinds[] = {
            {"PNG picture (*.png)", "png"}, {"SVG drawing (*.svg)", "svg"}, {"PDF document (*.pdf)", "pdf"}};
        QStringList filters;
        for (const auto &kind : kinds)
            filters << QString::fromLatin1(kind.filter);
        QString selected = filters.front();
        name = QFileDialog::getSaveFileName(this, QStringLiteral("Export Chart"), QString(),
                                            filters.join(QStringLiteral(";;")), &selected);
        // filters was filled in the order of kinds, so one index serves both: "SVG drawing
        // (*.svg)" is found at 1 and gives "svg". A filter that is not found gives -1, which is
        // raised to 0, the PNG entry.
        const qsizetype chosen = std::max<qsizetype>(0, filters.indexOf(selected));
        if (!name.isEmpty())
            name = WithExtension(name, QString::fromLatin1(kinds[static_cast<std::size_t>(chosen)].suffix));
    }
    if (name.isEmpty())
        return;
    // ExportChart answers with a reason, and an empty string means success.
    if (const QString why = ExportChart(*chart1, name, box.exportSize()); !why.isEmpty())
        session_.showMessage({QStringLiteral("Export Chart"), why, MessageIcon::Error});
}

QString Form1::recordingStatus() const
{
    return recordingLabel_->text();
}

// Brings the menu item and the label in line with the recorder. The item's text doubles as the
// state, and MenuText supplies its normal wording once recording has stopped.
void Form1::showRecording()
{
    const SessionRecorder &recorder = session_.recorder();
    actions.value(QStringLiteral("recordToolStripMenuItem"))
        ->setText(recorder.active() ? QStringLiteral("Stop Recording")
                                    : MenuText(QStringLiteral("recordToolStripMenuItem")));
    recordingLabel_->setText(recorder.statusText());
    recordingLabel_->setVisible(recorder.active());
}

void Form1::captureButton_Click()
{
    // The button is disabled and the bar set back before the capture is asked for, so a second
    // click cannot ask for another one meanwhile.
    captureButton->setEnabled(false);
    captureProgress->setValue(0);
    session_.capture();
}

QByteArray Form1::chartPng() const
{
    QByteArray png;
    // The buffer writes straight into png and has to be open for writing before save is called.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    (void)chart1->toPixmap(chart1->width(), chart1->height()).save(&buffer, "PNG");
    return png;
}

void Form1::saveCaptureButton_Click()
{
    // Checked before the dialog, so the user is not asked for a name when there is no picture to
    // write.
    if (!session_.captureTaken()) {
        showMessage(QStringLiteral("Capture a screen before saving it"), QStringLiteral("Error"),
                    MessageIcon::Error);
        return;
    }
    // PNG first: a line drawing stays exact and small.
    const struct {
        const char *filter;
        ScreenImageType type;
    } kinds[] = {{"Png Image (*.png)", ScreenImageType::Png},
                 {"Jpeg Image (*.jpg)", ScreenImageType::Jpeg},
                 {"Bitmap Image (*.bmp)", ScreenImageType::Bmp},
                 {"Gif Image (*.gif)", ScreenImageType::Gif}};
    QStringList filters;
    for (const auto &kind : kinds)
        filters << QString::fromLatin1(kind.filter);
    QString selected = filters.front();
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save an Image File"), QString(),
                                                      filters.join(QStringLiteral(";;")), &selected);
    if (name.isEmpty())
        return;
    // The filter's position picks the type, with PNG for a filter that is not found: "Bitmap Image
    // (*.bmp)" is at index 2 and gives Bmp. The same number then chooses both the suffix and the
    // format passed to saveCapture, which keeps the two in step.
    const int type = static_cast<int>(
        kinds[static_cast<std::size_t>(std::max<qsizetype>(0, filters.indexOf(selected)))].type);
    (void)session_.saveCapture(WithExtension(name, PictureExtension(type)), type);
}

} // namespace QV
