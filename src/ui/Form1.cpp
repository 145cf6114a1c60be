/*
 * Starts, wires up and shuts down the main window, which ties the controls to the sweep
 * controller, the chart and the serial device. The constructor builds the controls, then startUp()
 * copies their initial states into the controller, creates the device, connects the signals and
 * reads the settings, in that order. From then on control changes reach the controller through the
 * connected handlers, and device results come back as signals. Both ways of leaving, the menu and
 * closing the window, meet in finish(), which releases the device; code that may run without one
 * has to test `device_` first.
 */
#include "ui/Form1.h"

#include "analysis/PeakSearch.h"
#include "device/DeviceLink.h"
#include "sweep/NumberFormat.h"
#include "sweep/Oscillators.h"
#include "ui/ComboBox.h"
#include "ui/DecimalSpinBox.h"
#include "ui/MessagePresenter.h"
#include "ui/SpectrumChart.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

#include <exception>

namespace QV {

namespace {

// On Windows this is the APPDATA variable, elsewhere the generic configuration folder. The
// constructor appends the program's own subfolder.
QString userDataBase()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("APPDATA");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
}

Form1::PortDialog &defaultPortDialog()
{
    // A function-local static is created on first use, so a default dialog can be set before any
    // form exists. All forms share it.
    static Form1::PortDialog dialog;
    return dialog;
}

} // namespace

void Form1::setDefaultPortDialog(PortDialog dialog)
{
    defaultPortDialog() = std::move(dialog);
}

// The form's own dialog comes first, then the shared default, then the built-in selector. An empty
// std::function tests as false, which is how an unset one is passed over.
void Form1::openPortDialog()
{
    if (portDialog_)
        portDialog_(*this);
    else if (defaultPortDialog())
        defaultPortDialog()(*this);
    else
        showPortSelector();
}

Form1::Form1(const QStringList &arguments, const StartOptions &options, QWidget *parent)
    : QMainWindow(parent), peakSearch_(std::make_unique<PeakSearch>())
{
    // The presenter is made ahead of the try block because the catch handler reports through it.
    // An exception during setup ends in a message, and the form object still exists, possibly
    // without a device.
    presenter_ = new MessagePresenter(this);
    exitHandler_ = [](int code) { QApplication::exit(code); };
    try {
        // S1, S2
        CurrentUserDataPath = QDir(userDataBase()).filePath(QStringLiteral("Zoraruva/Zirevizi"));
        if (!QDir().mkpath(CurrentUserDataPath))
            throw std::runtime_error("Cannot create the folder " + CurrentUserDataPath.toStdString());
        // Entry 0 is the program itself, so entry 1 is the settings file to load. Whether this is
        // empty later also decides if closing the window writes the last settings.
        CommandLine = arguments.size() > 1 ? arguments.at(1) : QString();
        // S3
        buildControls();
        startUp(options);
    } catch (const std::exception &e) {
        showMessage(QString::fromUtf8(e.what()), QStringLiteral("Open port Error"), 2);
    }
}

Form1::~Form1()
{
    // Stop the serial thread before the controls its results would reach go away.
    device_.reset();
}

// startUp() reads this file when no other was named on the command line, and finish() writes it.
QString Form1::lastSettingsPath() const
{
    return QDir(CurrentUserDataPath).filePath(QStringLiteral("__QVlast.cfg"));
}

// The order matters: the controls must be built already, the device must exist before its signals
// are connected, and the connections must be in place before the settings are read. A throw on the
// way leaves the later steps undone.
void Form1::startUp(const StartOptions &options)
{
    // S5 .. S14: the state record from the controls' initial states.
    sweep_.minFreq = 0;
    sweep_.maxFreq = 20'000'000;
    // The table leaves this box with no entry selected and "auto" as its text; index 0 makes it a
    // real selection.
    control<ComboBox>(QStringLiteral("rbwBox"))->setCurrentIndex(0);
    measurementText.clear();
    sweep_.continous = 0;
    // Read as text because the box starts without a selected entry: its initial text "300" gives
    // 300 points. Text that is no number, or one below 1, stops the start-up here.
    const auto points = ParseWholeNumber(control<ComboBox>(QStringLiteral("mPointsBox"))->currentText());
    if (!points || *points < 1)
        throw std::runtime_error("Input string was not in a correct format (mPointsBox).");
    trace_.mPoints = *points;
    sweep_.timerTick = 0;
    sweep_.mBucketStepF = 0.0;
    auto spin = [this](const char *name) {
        return control<DecimalSpinBox>(QString::fromLatin1(name))->value();
    };
    auto text = [this](const char *name) {
        return control<ComboBox>(QString::fromLatin1(name))->currentText();
    };
    // The handlers are called by hand because no signal is connected yet. Without these calls the
    // controller would miss any initial value that the settings leave unchanged.
    sweep_.firstIFBox_ValueChanged(spin("firstIFBox"));
    sweep_.secondIFBox_ValueChanged(spin("secondIFBox"));
    sweep_.thirdIFBox_ValueChanged(spin("thirdIFBox"));
    sweep_.averaging = 0;
    sweep_.precharge = 1;
    (void)sweep_.firstLOBox_SelectedIndexChanged(text("firstLOBox"));
    (void)sweep_.secondLOBox_SelectedIndexChanged(text("secondLOBox"));
    (void)sweep_.thirdLOBox_SelectedIndexChanged(text("thirdLOBox"));
    sweep_.speedBox_ValueChanged(spin("speedBox"));
    (void)sweep_.RXBox_SelectedIndexChanged(text("RXBox"));
    auto level = [this](const char *name) {
        // Text that is not a whole number counts as level 0 instead of stopping the start-up.
        return ParseWholeNumber(control<QLineEdit>(QString::fromLatin1(name))->text()).value_or(0);
    };
    maxLevel = level("maxLevelBox");
    minLevel = level("minLevelBox");
    perdB = 32.0;
    zerodB = -128.0;
    logging = 0;

    // S15: the serial thread runs, idle, before the settings are read.
    device_ = std::make_unique<DeviceLink>();
    device_->setScale(perdB, zerodB);
    // Needs `device_`, whose signals it connects, and has to come before ReadConfiguration() so
    // that boxes changed by the settings pass their values to the controller.
    connectControls();

    // S16 .. S19
    dragFreq = -1.0;
    // A file named on the command line replaces the last settings; the two are not merged.
    const QString settingsFile = CommandLine.isEmpty() ? lastSettingsPath() : CommandLine;
    portOverride_ = options.portName;
    ReadConfiguration(settingsFile);
    // probeStoredPort() sets portProbed_ once it checks a port. If that has not happened, the port
    // from the start options is handed to the device by name, without a check for a sweeper.
    if (!portOverride_.isEmpty() && !portProbed_)
        device_->setPortName(portOverride_);
    // S20 .. S25
    sweep_.attenuation = control<ComboBox>(QStringLiteral("attenuatorBox"))->currentText();
    subtract = 0;
    SetPoints();
    // Until the first sweep sets the range, show the start-up trace whole on the level range.
    if (trace_.size() > 0)
        chart1->setXRange(trace_.Measurement.points.front().x, trace_.Measurement.points.back().x, false);
    chart1->setYRange(maxLevel, minLevel);
    sweep_.markFreshStart();
    // Started last, so that the first tick, 100 ms later, finds the device, the settings and the
    // chart ready.
    timer2.start(100);
}

// Runs once, whichever way out comes first; `finished_` stops a second call from writing the
// settings again or reporting another exit. The settings are written while the device still
// exists, and the timer stops before the device goes, so no tick follows without it.
void Form1::finish(bool writeLastSettings)
{
    if (finished_)
        return;
    finished_ = true;
    if (writeLastSettings)
        WriteConfiguration(lastSettingsPath());
    timer2.stop();
    // The serial thread is stopped here, so the process never waits on a sweep in flight.
    device_.reset();
    exitHandler_(0);
}

// Writes the last settings even when a file was named on the command line, unlike closing the
// window.
void Form1::exitToolStripMenuItem_Click()
{
    finish(true);
}

void Form1::closeEvent(QCloseEvent *event)
{
    event->accept();
    // With a settings file named on the command line, closing leaves the last settings as they
    // were.
    finish(CommandLine.isEmpty());
}

void Form1::keyPressEvent(QKeyEvent *event)
{
    // Enter on the bare window is swallowed so no default button acts on it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Form1::mousePressEvent(QMouseEvent *event)
{
    // A press on the window's background acts like a press on the chart at the same x.
    const QPoint inChart = chart1->mapFrom(this, event->position().toPoint());
    chart1_MouseDown(event->button(), inChart);
    QMainWindow::mousePressEvent(event);
}

// False as well while there is no device, which is the case before startUp() creates it and after
// finish().
bool Form1::portOpen() const
{
    return device_ && device_->isOpen();
}

QString Form1::currentPortName() const
{
    return device_ ? device_->portName() : QString();
}

// A stored name is the one checked, even if the start options also give a port. With no stored
// name the port from the options is used, and with neither the dialog opens at once and nothing is
// probed.
void Form1::probeStoredPort(const QString &name)
{
    // A port given on the command line stands in for a file that names none, without the dialog.
    const bool fromOverride = name.isEmpty() && !portOverride_.isEmpty();
    if (name.isEmpty() && !fromOverride)
        return openPortDialog();
    portProbed_ = true;
    device_->CheckSweeper(fromOverride ? portOverride_ : name, [this, fromOverride](int found) {
        // A result of 0 opens the dialog for a stored name, but not for a port from the start
        // options. The title is refreshed in both cases.
        if (found == 0 && !fromOverride)
            openPortDialog();
        UpdateTitle();
    });
}

// `icon` is 2 for an error and 1 for information; any other number shows no icon.
void Form1::showMessage(const QString &text, const QString &caption, int icon)
{
    DeviceMessage message;
    message.text = text;
    message.caption = caption;
    message.icon = icon == 2 ? MessageIcon::Error : icon == 1 ? MessageIcon::Information : MessageIcon::None;
    presenter_->show(message);
}

// Meant to run once, from startUp(): a second run would connect the handlers twice. `this` as the
// context object ends the lambda connections along with the form.
void Form1::connectControls()
{
    auto combo = [this](const char *name) { return control<ComboBox>(QString::fromLatin1(name)); };
    auto spin = [this](const char *name) { return control<DecimalSpinBox>(QString::fromLatin1(name)); };
    // The lambdas below capture `c` by reference and run long after this method has returned. That
    // works because it refers to the member sweep_ and not to a local object.
    SweepController &c = sweep_;

    connect(SingleSweep, &QPushButton::clicked, this, &Form1::SingleSweep_Click);
    connect(ContinousSweep, &QPushButton::clicked, this, &Form1::ContinousSweep_Click);
    connect(autoAttenuate, &QPushButton::clicked, this, &Form1::autoAttenuate_Click);
    connect(spin("centerFreqBox"), &DecimalSpinBox::valueChanged, this,
            [&c] { c.centerFreqBox_ValueChanged(); });
    connect(spin("spanFreqBox"), &DecimalSpinBox::valueChanged, this, [&c] { c.spanFreqBox_ValueChanged(); });
    connect(spin("centerFreqBox"), &DecimalSpinBox::doubleClicked, this, &Form1::centerFreqBox_DoubleClick);
    connect(combo("attenuatorBox"), &QComboBox::currentIndexChanged, this,
            [&c] { c.attenuatorBox_SelectedIndexChanged(); });
    connect(combo("modeBox"), &QComboBox::currentIndexChanged, this,
            [&c] { c.modeBox_SelectedIndexChanged(); });
    connect(tabControl1, &QTabWidget::currentChanged, this, [&c] { c.tabControl1_SelectedIndexChanged(); });
    connect(combo("averageBox"), &QComboBox::currentIndexChanged, this,
            [&c](int index) { (void)c.averageBox_SelectedIndexChanged(index); });
    connect(control<QCheckBox>(QStringLiteral("logScaleBox")), &QCheckBox::toggled, this,
            [&c] { c.logScaleBox_CheckedChanged(); });
    // The Settings page boxes keep the controller's fields current; the oscillator commands go out
    // with each sweep.
    auto copyText = [this, combo](const char *name, bool (SweepController::*handler)(const QString &)) {
        ComboBox *box = combo(name);
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, box, handler] { (void)(sweep_.*handler)(box->currentText()); });
    };
    copyText("firstLOBox", &SweepController::firstLOBox_SelectedIndexChanged);
    copyText("secondLOBox", &SweepController::secondLOBox_SelectedIndexChanged);
    copyText("thirdLOBox", &SweepController::thirdLOBox_SelectedIndexChanged);
    copyText("RXBox", &SweepController::RXBox_SelectedIndexChanged);
    // Hands over the box's full value, not the rounded text it shows. valueChanged comes on commit
    // or step, so half-typed numbers do not reach the controller.
    auto copyValue = [this, spin](const char *name, void (SweepController::*handler)(Decimal)) {
        DecimalSpinBox *box = spin(name);
        connect(box, &DecimalSpinBox::valueChanged, this,
                [this, box, handler] { (sweep_.*handler)(box->value()); });
    };
    copyValue("firstIFBox", &SweepController::firstIFBox_ValueChanged);
    copyValue("secondIFBox", &SweepController::secondIFBox_ValueChanged);
    copyValue("thirdIFBox", &SweepController::thirdIFBox_ValueChanged);
    copyValue("speedBox", &SweepController::speedBox_ValueChanged);
    // Unlike the boxes above, a change here goes to the device at once and does not wait for a
    // sweep.
    connect(combo("spurNoiseBox"), &QComboBox::currentIndexChanged, this,
            [this](int index) { device_->Send(spurNoiseBox_SelectedIndexChanged(index)); });

    auto *maxBox = control<QLineEdit>(QStringLiteral("maxLevelBox"));
    auto *minBox = control<QLineEdit>(QStringLiteral("minLevelBox"));
    // textChanged fires on each keystroke and also when code sets the text, so levels loaded from
    // a file take the same path as typed ones.
    connect(maxBox, &QLineEdit::textChanged, this,
            [this, maxBox] { levelBox_TextChanged(maxBox, maxLevel); });
    connect(minBox, &QLineEdit::textChanged, this,
            [this, minBox] { levelBox_TextChanged(minBox, minLevel); });

    connect(chart1, &SpectrumChart::chartMousePressed, this, &Form1::chart1_MouseDown);
    connect(chart1, &SpectrumChart::chartWheelTurned, this, &Form1::chart1_Wheel);
    connect(chart1, &SpectrumChart::chartMouseMoved, this, &Form1::chart1_MouseMove);
    connect(chart1, &SpectrumChart::chartMouseReleased, this,
            [this](Qt::MouseButton button, const QPoint &pos) {
                // The release is handled first, for any button, so the drag is over before the
                // menu opens. popup() wants screen coordinates, hence the mapping.
                chart1_MouseUp();
                if (button == Qt::RightButton)
                    pointMenu->popup(chart1->mapToGlobal(pos));
            });
    connect(chart1, &SpectrumChart::chartMouseLeft, this, &Form1::chart1_MouseLeave);
    // One handler serves the whole menu and tells the entries apart by object name, so renaming an
    // action changes what it does.
    for (QAction *action : pointMenu->actions()) {
        if (!action->isSeparator())
            connect(action, &QAction::triggered, this,
                    [this, action] { pointMenuEntry(action->objectName()); });
    }

    connect(&timer2, &QTimer::timeout, this, &Form1::timer2_Tick);
    connect(device_.get(), &DeviceLink::scanBatch, this, &Form1::applyScanBatch);
    connect(device_.get(), &DeviceLink::scanFailed, this, [this] { onScanAbandoned(); });
    connect(device_.get(), &DeviceLink::openChanged, this, [this] { UpdateTitle(); });
    connect(device_.get(), &DeviceLink::message, presenter_, &MessagePresenter::show);
    connect(device_.get(), &DeviceLink::logLines, this, &Form1::appendLogLines);
    connect(device_.get(), &DeviceLink::commandLogged, this, &Form1::AddLog);
    connect(device_.get(), &DeviceLink::captureProgress, captureProgress, &QProgressBar::setValue);
    connect(device_.get(), &DeviceLink::captureFinished, this, [this](const CaptureResult &result) {
        // A result without a new image leaves the previous picture in place. The message is
        // independent of that, so a result can carry both, and the button is enabled again in each
        // case.
        if (result.replaceImage) {
            captureBox->setPixmap(QPixmap::fromImage(result.image));
            captureTaken_ = true;
        }
        if (!result.message.isEmpty())
            presenter_->show(result.message);
        captureButton->setEnabled(true);
    });
    connect(captureButton, &QPushButton::clicked, this, &Form1::captureButton_Click);
    connect(saveCaptureButton, &QPushButton::clicked, this, &Form1::saveCaptureButton_Click);

    // The name has to match the action's key in `actions` exactly; the compiler cannot check it.
    auto menuItem = [this](const char *name, void (Form1::*handler)()) {
        connect(actions.value(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    menuItem("connectToolStripMenuItem", &Form1::connectToolStripMenuItem_Click);
    menuItem("loadSettingsToolStripMenuItem", &Form1::loadSettingsToolStripMenuItem_Click);
    menuItem("saveSettingsToolStripMenuItem", &Form1::saveSettingsToolStripMenuItem_Click);
    menuItem("exitToolStripMenuItem", &Form1::exitToolStripMenuItem_Click);
    menuItem("viewLogToolStripMenuItem", &Form1::viewLogToolStripMenuItem_Click);
    menuItem("aboutToolStripMenuItem", &Form1::aboutToolStripMenuItem_Click);
    menuItem("storeToolStripMenuItem", &Form1::storeToolStripMenuItem_Click);
    menuItem("subtractToolStripMenuItem", &Form1::subtractToolStripMenuItem_Click);
    menuItem("recallToolStripMenuItem", &Form1::recallToolStripMenuItem_Click);
    menuItem("normalizeToolStripMenuItem", &Form1::normalizeToolStripMenuItem_Click);
    // Saving and loading each use one method for two menu entries; the flag is true for the
    // "Stored" entry.
    connect(actions.value(QStringLiteral("saveToolStripMenuItem")), &QAction::triggered, this,
            [this] { saveTraceToCsv(false); });
    connect(actions.value(QStringLiteral("saveStoredToolStripMenuItem")), &QAction::triggered, this,
            [this] { saveTraceToCsv(true); });
    connect(actions.value(QStringLiteral("loadToolStripMenuItem")), &QAction::triggered, this,
            [this] { loadTraceFromCsv(false); });
    connect(actions.value(QStringLiteral("loadStoredToolStripMenuItem")), &QAction::triggered, this,
            [this] { loadTraceFromCsv(true); });
    // One Calculate choice at a time; the search reads the marks at the next sweep end.
    for (const char *name :
         {"iIP3ToolStripMenuItem", "distortionToolStripMenuItem", "minMaxToolStripMenuItem"}) {
        QAction *self = actions.value(QString::fromLatin1(name));
        connect(self, &QAction::toggled, this, [this, self](bool on) {
            // setChecked(false) below raises toggled again on the other action, and returning here
            // ends that chain. It also lets the user switch off the current choice, leaving none
            // marked.
            if (!on)
                return;
            for (const char *other :
                 {"iIP3ToolStripMenuItem", "distortionToolStripMenuItem", "minMaxToolStripMenuItem"}) {
                QAction *action = actions.value(QString::fromLatin1(other));
                if (action != self)
                    action->setChecked(false);
            }
        });
    }
    // Single-shot, so one start of the timer gives one flush of the log, however many lines have
    // gathered by then.
    logFlushTimer_.setSingleShot(true);
    connect(&logFlushTimer_, &QTimer::timeout, this, &Form1::flushCommandLog);
}

} // namespace QV
