#pragma once

#include "device/ScanEvent.h"
#include "sweep/SweepController.h"
#include "sweep/TraceStore.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace QV {

class ComboBox;
class DecimalSpinBox;
class DeviceLink;
class Logger;
class MessagePresenter;
class PeakSearch;
class SpectrumChart;

// Start-up choices besides the settings file.
struct StartOptions {
    // Port used when no settings file names one (no probe dialog then).
    QString portName;
};

// The main window: the controls, the trace, the sweep loop and every menu operation. The window
// thread owns all of it; the serial thread is reached only through DeviceLink.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(const QStringList &arguments, const StartOptions &options = {}, QWidget *parent = nullptr);
    ~Form1() override;

    // How the process ends after Exit or close; tests record the code instead.
    using ExitHandler = std::function<void(int code)>;
    void setExitHandler(ExitHandler handler) { exitHandler_ = std::move(handler); }

    // How the port selection dialog is shown; tests replace it so no modal dialog can block them.
    // The default is used by every window without one of its own, also during construction.
    using PortDialog = std::function<void(Form1 &window)>;
    void setPortDialog(PortDialog dialog) { portDialog_ = std::move(dialog); }
    static void setDefaultPortDialog(PortDialog dialog);
    // The modal SerialPortSelector over this window's device link.
    void showPortSelector();

    MessagePresenter &messages() { return *presenter_; }
    SweepController &sweep() { return sweep_; }
    DeviceLink &device() { return *device_; }
    TraceStore &trace() { return trace_; }
    SpectrumChart *chart() const { return chart1; }

    QString CurrentUserDataPath;
    QString CommandLine;
    QString lastSettingsPath() const;

    // Menu and button operations, also driven by tests and the demo hook.
    void SingleSweep_Click();
    void ContinousSweep_Click();
    void exitToolStripMenuItem_Click();
    void StartSweep(int cont);
    void autoAttenuate_Click();
    void timer2_Tick();
    // What a sweep start reads from the controls, as they stand now.
    SweepSettings snapshot() const;

    // Settings file: read with each field applied as it is read, and written from the controls.
    void ReadConfiguration(const QString &fileName);
    // Field 2 is the open port's name, or portName when one is given (also for a closed port).
    void WriteConfiguration(const QString &fileName, const std::optional<QString> &portName = std::nullopt);

    void AddLog(const QString &t);
    // View/"View Log...": a new log window that receives the traffic from its "info" on.
    void viewLogToolStripMenuItem_Click();
    // The newest log window, or null when it was closed.
    Logger *logWindow() const;
    // Log-window lines as the device link hands them over.
    void appendLogLines(const QStringList &lines);

    // Chart handlers, taking positions in chart coordinates.
    void chart1_MouseDown(Qt::MouseButton button, const QPoint &pos);
    void chart1_Wheel(int delta);
    void chart1_MouseMove(const QPoint &pos);
    void chart1_MouseUp();
    void chart1_MouseLeave();
    void pointMenuEntry(const QString &name);

    // Range helpers (Hz) over the center and span boxes; false when a box refused the value.
    std::int64_t GetSpan() const;
    std::int64_t GetCenter() const;
    bool SetSpan(std::int64_t f);
    bool SetCenter(std::int64_t f);
    bool IncSpan();
    bool DecSpan();
    double roundFreq(double f) const;

    QString chartTooltip() const { return tooltipText_; }

    // Every message box goes through here: icon 0 none, 1 information, 2 error.
    void showMessage(const QString &text, const QString &caption, int icon);
    bool portOpen() const;
    QString currentPortName() const;

    // Fields of the state record that the sweep controller does not keep.
    int maxLevel = 0, minLevel = -120;
    double perdB = 32.0, zerodB = -128.0;
    int logging = 0;
    int subtract = 0;
    QString measurementText;
    double dragFreq = -1.0;
    double cursorX = 0.0;
    double savedCursorX = 0.0;

signals:
    // After every sweep end has been handled (markers drawn, next sweep started or "resume" sent).
    void sweepEnded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Construction (Form1Layout.cpp).
    void buildControls();
    void buildMenus();
    void buildSpectrumPage();
    void buildSettingsPage();
    void buildCapturePage();
    QWidget *buildColumn();
    void connectControls();

    // Lifecycle (Form1.cpp).
    void startUp(const StartOptions &options);
    // The port a settings file named: probed, and the port dialog when the analyzer is not there.
    void probeStoredPort(const QString &name);
    void openPortDialog();
    void finish(bool writeLastSettings);

    // Sweeping (Form1Sweep.cpp).
    void applyScanBatch(const ScanBatch &batch);
    void dataEnd();
    void applyEffects(const SweepEffects &effects);
    void applyPreset(const PresetChange &change);
    void SetPoints();
    // False when the search could not read its settings.
    bool FindPeaks();
    void UpdateTitle();
    void UpdateAccessibility();
    void onScanAbandoned();
    void onPortLost();
    // Applies a range helper to a copy of the box's value model, then the result to the box.
    bool changeField(const char *name, bool (*change)(DecimalField &, std::int64_t), std::int64_t f);

    // Menus (Form1Menus.cpp).
    void connectToolStripMenuItem_Click();
    void loadSettingsToolStripMenuItem_Click();
    void saveSettingsToolStripMenuItem_Click();
    void aboutToolStripMenuItem_Click();
    void storeToolStripMenuItem_Click();
    void subtractToolStripMenuItem_Click();
    void recallToolStripMenuItem_Click();
    void normalizeToolStripMenuItem_Click();
    void saveTraceToCsv(bool stored);
    void loadTraceFromCsv(bool stored);
    void captureButton_Click();
    void saveCaptureButton_Click();
    void flushCommandLog();
    bool refuseWhileSweeping();

    // Chart (Form1Chart.cpp).
    void centerFreqBox_DoubleClick();
    void levelBox_TextChanged(QLineEdit *box, int &level);
    void applyStorageState();

public:
    // Controls, by the names the window's documents give them.
    template <typename T> T *control(const QString &name) const
    {
        return qobject_cast<T *>(controls_.value(name));
    }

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

private:
    void registerControl(QWidget *widget, const QString &name, const QString &label);

    QHash<QString, QWidget *> controls_;
    TraceStore trace_;
    SweepController sweep_{trace_};
    // Scans already ended through portLost whose abandonment or sweep end is still to come.
    int lostScans_ = 0;
    PortDialog portDialog_;
    std::unique_ptr<DeviceLink> device_;
    MessagePresenter *presenter_ = nullptr;
    QTimer timer2;
    QTimer logFlushTimer_;
    QStringList pendingCommandLog_;
    QPointer<Logger> LoggerBox;
    bool loggerAwaitsInfo_ = false;
    QString tooltipText_;
    ExitHandler exitHandler_;
    bool finished_ = false;
    QString portOverride_;
    bool portProbed_ = false;
    bool captureTaken_ = false;
    bool subtractMark_ = false, showStoredMark_ = false, normalizedMark_ = false;
    std::unique_ptr<PeakSearch> peakSearch_;
};

} // namespace QV
