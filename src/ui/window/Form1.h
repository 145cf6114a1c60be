#pragma once

#include "core/UserMessage.h"
#include "session/Session.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace QV {

class AmplitudeBar;
class AmplitudeMenu;
class Logger;
class MarkerTable;
class Waterfall;
class MessagePresenter;
class RecordingPlayer;
class ReplayBar;
class SpectrumChart;

// The main window: a view of a Session. Its controls show the session's state and turn the user's
// actions into the session's intents; one table ties each control to its state field, walked both
// ways.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(Session &session, QWidget *parent = nullptr);
    ~Form1() override;

    // How the process ends after Exit or close; tests record the code instead.
    using ExitHandler = std::function<void(int code)>;
    void setExitHandler(ExitHandler handler) { exitHandler_ = std::move(handler); }
    // Exit or close has run (also from inside a start-up message box).
    bool finished() const { return finished_; }

    // How the port selection dialog is shown; tests replace it so no modal dialog can block them.
    using PortDialog = std::function<void(Form1 &window)>;
    void setPortDialog(PortDialog dialog) { portDialog_ = std::move(dialog); }
    // How File/"Record..." asks for the file, given the suggested path; empty: cancelled. Tests
    // replace it so no modal dialog can block them.
    using RecordingDialog = std::function<QString(Form1 &window, const QString &suggested)>;
    void setRecordingDialog(RecordingDialog dialog) { recordingDialog_ = std::move(dialog); }
    // File/"Record...", and "Stop Recording" while one is going on.
    void recordToolStripMenuItem_Click();
    // How File/"Export Chart..." asks for the file once the size is chosen; empty: cancelled.
    // Tests replace it so no modal file dialog can block them.
    using ExportFileDialog = std::function<QString(Form1 &window)>;
    void setExportFileDialog(ExportFileDialog dialog) { exportFileDialog_ = std::move(dialog); }
    // File/"Export Chart...": the size box, then the file; PNG, SVG or PDF by the file's suffix.
    void exportChartToolStripMenuItem_Click();
    // The status strip's recording label ("Recording: N sweeps, X MB"), empty while not recording.
    QString recordingStatus() const;
    // The modal SerialPortSelector over the session's device link.
    void showPortSelector();

    // The last-settings file written by File/"Exit" and, when closeWrites, by closing the window.
    void setLastSettings(const QString &path, bool closeWrites);
    // The window's own preferences (geometry, page, View options, docks), never the settings file.
    // Read now; written when the window ends.
    void setPreferencesFile(const QString &path);
    // Loads a dropped file as the menus would: .cfg as Load Settings, .csv as Storage/"Load...",
    // .sqlite as File/"Open Recording...".
    void openDroppedFile(const QString &path);
    // Replay of a recording (Form1Replay.cpp): live sweeping stops until closeRecording.
    bool openRecording(const QString &path);
    void closeRecording();
    RecordingPlayer *recordingPlayer() const { return player_; }
    ReplayBar *replayBar() const { return replayBar_; }
    MarkerTable *markerTable() const { return markerTable_; }
    Waterfall *waterfall() const { return waterfall_; }
    AmplitudeBar *amplitudeBar() const { return amplitudeBar_; }
    // The status strip's connection label.
    QString connectionStatus() const;
    // The chart as it is shown, as a PNG at its own size.
    QByteArray chartPng() const;
    QString lastSettingsPath() const { return lastSettingsPath_; }

    Session &session() { return session_; }
    MessagePresenter &messages() { return *presenter_; }
    SpectrumChart *chart() const { return chart1; }

    // Menu and button operations, also driven by tests and the demo hook.
    void SingleSweep_Click();
    void ContinousSweep_Click();
    void exitToolStripMenuItem_Click();

    void AddLog(const QString &t);
    // View/"View Log...": a new log window that receives the traffic from its "info" on.
    void viewLogToolStripMenuItem_Click();
    // The newest log window, or null when it was closed.
    Logger *logWindow() const;
    // Log-window lines as the device link hands them over.
    void appendLogLines(const QV::LogLines &lines);

    // Chart handlers, taking positions in chart coordinates.
    void chart1_MouseDown(Qt::MouseButton button, const QPoint &pos);
    void chart1_Wheel(int delta);
    // Ctrl+wheel: each notch halves or doubles the span about the frequency under pos.
    void chart1_WheelAt(int delta, const QPoint &pos);
    void chart1_MouseMove(const QPoint &pos);
    void chart1_MouseUp();
    void chart1_MouseLeave();
    // An entry of the point menu, opened at the frequency atMhz.
    void pointMenuEntry(const QString &name, double atMhz);

    QString chartTooltip() const { return tooltipText_; }

    // Every message box goes through here.
    void showMessage(const QString &text, const QString &caption, MessageIcon icon);

    // Controls, by the names the window's documents give them.
    template <typename T> T *control(const QString &name) const
    {
        return qobject_cast<T *>(controls_.value(name));
    }
    // The menu entries by their names, null for a name that is none.
    QAction *menuAction(const QString &name) const { return actions.value(name); }
    const QHash<QString, QAction *> &menuActions() const { return actions; }
    // A drag of the chart is going on.
    bool dragging() const { return dragFreq >= 0; }

signals:
    // After every sweep end has been handled (markers drawn, next sweep started or "resume" sent).
    void sweepEnded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // View-only fields of the chart interaction.
    double dragFreq = -1.0;
    double cursorX = 0.0;
    double savedCursorX = 0.0;

    QTabWidget *tabControl1 = nullptr;
    SpectrumChart *chart1 = nullptr;
    QPushButton *SingleSweep = nullptr;
    QPushButton *ContinousSweep = nullptr;
    QPushButton *autoAttenuate = nullptr;
    QPushButton *captureButton = nullptr;
    QPushButton *saveCaptureButton = nullptr;
    QLabel *captureBox = nullptr;
    QProgressBar *captureProgress = nullptr;
    QPlainTextEdit *logBox = nullptr;
    QMenu *pointMenu = nullptr;
    QHash<QString, QAction *> actions;

    // Construction (Form1Layout.cpp).
    void buildControls();
    void buildMenus();
    void buildSpectrumPage();
    void buildSettingsPage();
    void buildCapturePage();
    QWidget *buildColumn();
    void registerControl(QWidget *widget, const QString &name, const QString &label);

    // The binding of controls and state (Form1Binding.cpp).
    void bindControls();
    void showState();
    void showView();
    void showButtons();
    void updateAccessibility();

    // Lifecycle and events (Form1.cpp).
    void connectSession();
    void openPortDialog();
    void finish(bool writeLastSettings);

    // Menus (Form1Menus.cpp).
    void connectMenus();
    void connectToolStripMenuItem_Click();
    void loadSettingsToolStripMenuItem_Click();
    void saveSettingsToolStripMenuItem_Click();
    void aboutToolStripMenuItem_Click();
    void normalizeToolStripMenuItem_Click();
    void saveTraceToCsv(bool stored);
    void loadTraceFromCsv(bool stored);
    void captureButton_Click();
    void saveCaptureButton_Click();
    void flushCommandLog();

    // Chart (Form1Chart.cpp).
    void centerFreqBox_DoubleClick();

    // Docks, overlays, status and preferences (Form1Views.cpp).
    void buildViews();
    void showMarkers();
    // The limit lines, the last test's failing points and its verdict on the chart.
    void showLimits();
    // The chain the chart and the waterfall draw levels through, and the unit on the level axis.
    void showLevelShifts();
    void showStatus(bool now);
    // The waterfall's colours on the chart's level range or on the bar's own range.
    void showWaterfallRange();
    void savePreferences();
    void showKeyboardShortcuts();

    // Replay (Form1Replay.cpp).
    void buildReplay(QWidget *page, QVBoxLayout *layout);
    void connectReplay();
    void showReplay();

    Session &session_;
    QHash<QString, QWidget *> controls_;
    PortDialog portDialog_;
    RecordingDialog recordingDialog_;
    ExportFileDialog exportFileDialog_;
    QLabel *recordingLabel_ = nullptr;
    void showRecording();
    MessagePresenter *presenter_ = nullptr;
    QTimer logFlushTimer_;
    QStringList pendingCommandLog_;
    QPointer<Logger> LoggerBox;
    bool loggerAwaitsInfo_ = false;
    QString tooltipText_;
    ExitHandler exitHandler_;
    bool finished_ = false;
    QString lastSettingsPath_;
    bool closeWritesLastSettings_ = true;
    // Set while the state is being shown, so the controls' own change signals are not taken as the
    // user's changes.
    bool showingState_ = false;
    ChartView shownView_;
    bool viewShown_ = false;
    QLabel *connectionLabel_ = nullptr;
    MarkerTable *markerTable_ = nullptr;
    Waterfall *waterfall_ = nullptr;
    RecordingPlayer *player_ = nullptr;
    ReplayBar *replayBar_ = nullptr;
    QString preferencesFile_;
    AmplitudeMenu *amplitudeMenu_ = nullptr;
    AmplitudeBar *amplitudeBar_ = nullptr;
    qint64 statusShownMs_ = 0;
    bool statusRunning_ = false;
};

} // namespace QV
