#include "ui/Form1.h"

#include "analysis/PeakSearch.h"
#include "device/DeviceLink.h"
#include "sweep/NumberFormat.h"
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

QString userDataBase()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("APPDATA");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
}

} // namespace

Form1::Form1(const QStringList &arguments, const StartOptions &options, QWidget *parent)
    : QMainWindow(parent), peakSearch_(std::make_unique<PeakSearch>())
{
    presenter_ = new MessagePresenter(this);
    exitHandler_ = [](int code) { QApplication::exit(code); };
    try {
        // S1, S2
        CurrentUserDataPath = QDir(userDataBase()).filePath(QStringLiteral("Zoraruva/Zirevizi"));
        if (!QDir().mkpath(CurrentUserDataPath))
            throw std::runtime_error("Cannot create the folder " + CurrentUserDataPath.toStdString());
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

QString Form1::lastSettingsPath() const
{
    return QDir(CurrentUserDataPath).filePath(QStringLiteral("__QVlast.cfg"));
}

void Form1::startUp(const StartOptions &options)
{
    // S5 .. S14: the state record from the controls' initial states.
    minFreq = 0;
    maxFreq = 20'000'000;
    control<ComboBox>(QStringLiteral("rbwBox"))->setCurrentIndex(0);
    measurementText.clear();
    continous = 0;
    const auto points = ParseWholeNumber(control<ComboBox>(QStringLiteral("mPointsBox"))->currentText());
    if (!points)
        throw std::runtime_error("Input string was not in a correct format (mPointsBox).");
    mPoints = *points;
    timerTick = 0;
    mBucketStepF = 0.0;
    auto wholeHz = [this](const char *name) {
        return static_cast<std::int64_t>(control<DecimalSpinBox>(QString::fromLatin1(name))->value());
    };
    firstIF = wholeHz("firstIFBox");
    secondIF = wholeHz("secondIFBox");
    thirdIF = wholeHz("thirdIFBox");
    averaging = 0;
    precharge = 1;
    precharging = 0;
    auto whole = [this](const char *name) {
        QWidget *w = controls_.value(QString::fromLatin1(name));
        QString text;
        if (auto *combo = qobject_cast<ComboBox *>(w))
            text = combo->currentText();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            text = edit->text();
        else if (auto *spin = qobject_cast<DecimalSpinBox *>(w))
            return static_cast<int>(spin->value());
        return ParseWholeNumber(text).value_or(0);
    };
    firstLO = whole("firstLOBox");
    secondLO = whole("secondLOBox");
    thirdLO = whole("thirdLOBox");
    speed = whole("speedBox");
    RX = whole("RXBox");
    maxLevel = whole("maxLevelBox");
    minLevel = whole("minLevelBox");
    perdB = 32.0;
    zerodB = -128.0;
    logging = 0;

    // S15: the serial thread runs, idle, before the settings are read.
    device_ = std::make_unique<DeviceLink>();
    device_->setScale(perdB, zerodB);
    connectControls();

    // S16 .. S19
    dragFreq = -1.0;
    const QString settingsFile = CommandLine.isEmpty() ? lastSettingsPath() : CommandLine;
    portOverride_ = options.portName;
    ReadConfiguration(settingsFile);
    if (!portOverride_.isEmpty() && !portProbed_)
        device_->setPortName(portOverride_);
    // S20 .. S25
    attenuation = control<ComboBox>(QStringLiteral("attenuatorBox"))->currentText();
    subtract = 0;
    SetPoints();
    precharge = 1;
    timer2.start(100);
}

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

void Form1::exitToolStripMenuItem_Click()
{
    finish(true);
}

void Form1::closeEvent(QCloseEvent *event)
{
    event->accept();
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

bool Form1::portOpen() const
{
    return device_ && device_->isOpen();
}

QString Form1::currentPortName() const
{
    return device_ ? device_->portName() : QString();
}

void Form1::probeStoredPort(const QString &name)
{
    // A port given on the command line stands in for a file that names none, without the dialog.
    const bool fromOverride = name.isEmpty() && !portOverride_.isEmpty();
    if (name.isEmpty() && !fromOverride)
        return openPortDialog();
    portProbed_ = true;
    device_->CheckSweeper(fromOverride ? portOverride_ : name, [this, fromOverride](int found) {
        if (found == 0 && !fromOverride)
            openPortDialog();
        UpdateTitle();
    });
}

void Form1::showMessage(const QString &text, const QString &caption, int icon)
{
    DeviceMessage message;
    message.text = text;
    message.caption = caption;
    message.icon = icon == 2 ? MessageIcon::Error : icon == 1 ? MessageIcon::Information : MessageIcon::None;
    presenter_->show(message);
}

void Form1::connectControls()
{
    auto combo = [this](const char *name) { return control<ComboBox>(QString::fromLatin1(name)); };
    auto spin = [this](const char *name) { return control<DecimalSpinBox>(QString::fromLatin1(name)); };
    auto fresh = [this] { precharge = 1; };

    connect(SingleSweep, &QPushButton::clicked, this, &Form1::SingleSweep_Click);
    connect(ContinousSweep, &QPushButton::clicked, this, &Form1::ContinousSweep_Click);
    connect(autoAttenuate, &QPushButton::clicked, this, &Form1::autoAttenuate_Click);
    connect(spin("centerFreqBox"), &DecimalSpinBox::valueChanged, this, fresh);
    connect(spin("spanFreqBox"), &DecimalSpinBox::valueChanged, this, fresh);
    connect(spin("centerFreqBox"), &DecimalSpinBox::doubleClicked, this, &Form1::centerFreqBox_DoubleClick);
    connect(combo("attenuatorBox"), &QComboBox::currentIndexChanged, this, fresh);
    connect(combo("modeBox"), &QComboBox::currentIndexChanged, this, fresh);
    connect(tabControl1, &QTabWidget::currentChanged, this, fresh);
    connect(combo("averageBox"), &QComboBox::currentIndexChanged, this, [this](int index) {
        averaging = index >= 0 && index < 16 ? std::array<int, 16>{0, -1, -2, 2, 4, 8, 16, 32}[index] : 0;
        precharge = 1;
    });
    connect(control<QCheckBox>(QStringLiteral("logScaleBox")), &QCheckBox::toggled, this, fresh);
    // The oscillator boxes keep their state fields current; their commands go out with each sweep.
    connect(combo("firstLOBox"), &QComboBox::currentIndexChanged, this, [this] {
        firstLO = ParseWholeNumber(control<ComboBox>(QStringLiteral("firstLOBox"))->currentText())
                      .value_or(firstLO);
    });
    connect(combo("secondLOBox"), &QComboBox::currentIndexChanged, this, [this] {
        secondLO = ParseWholeNumber(control<ComboBox>(QStringLiteral("secondLOBox"))->currentText())
                       .value_or(secondLO);
    });
    connect(combo("thirdLOBox"), &QComboBox::currentIndexChanged, this, [this] {
        thirdLO = ParseWholeNumber(control<ComboBox>(QStringLiteral("thirdLOBox"))->currentText())
                      .value_or(thirdLO);
    });
    connect(combo("RXBox"), &QComboBox::currentIndexChanged, this, [this] {
        RX = ParseWholeNumber(control<ComboBox>(QStringLiteral("RXBox"))->currentText()).value_or(RX);
    });
    connect(spin("firstIFBox"), &DecimalSpinBox::valueChanged, this, [this] {
        firstIF = static_cast<std::int64_t>(control<DecimalSpinBox>(QStringLiteral("firstIFBox"))->value());
    });
    connect(spin("secondIFBox"), &DecimalSpinBox::valueChanged, this, [this] {
        secondIF = static_cast<std::int64_t>(control<DecimalSpinBox>(QStringLiteral("secondIFBox"))->value());
    });
    connect(spin("thirdIFBox"), &DecimalSpinBox::valueChanged, this, [this] {
        thirdIF = static_cast<std::int64_t>(control<DecimalSpinBox>(QStringLiteral("thirdIFBox"))->value());
    });
    connect(spin("speedBox"), &DecimalSpinBox::valueChanged, this, [this] {
        speed = static_cast<int>(control<DecimalSpinBox>(QStringLiteral("speedBox"))->value());
    });

    auto *maxBox = control<QLineEdit>(QStringLiteral("maxLevelBox"));
    auto *minBox = control<QLineEdit>(QStringLiteral("minLevelBox"));
    connect(maxBox, &QLineEdit::textChanged, this,
            [this, maxBox] { levelBox_TextChanged(maxBox, maxLevel); });
    connect(minBox, &QLineEdit::textChanged, this,
            [this, minBox] { levelBox_TextChanged(minBox, minLevel); });

    connect(chart1, &SpectrumChart::chartMousePressed, this, &Form1::chart1_MouseDown);
    connect(chart1, &SpectrumChart::chartWheelTurned, this, &Form1::chart1_Wheel);
    connect(chart1, &SpectrumChart::chartMouseMoved, this, &Form1::chart1_MouseMove);
    connect(chart1, &SpectrumChart::chartMouseReleased, this,
            [this](Qt::MouseButton button, const QPoint &pos) {
                chart1_MouseUp();
                if (button == Qt::RightButton)
                    pointMenu->popup(chart1->mapToGlobal(pos));
            });
    connect(chart1, &SpectrumChart::chartMouseLeft, this, &Form1::chart1_MouseLeave);
    for (QAction *action : pointMenu->actions()) {
        if (!action->isSeparator())
            connect(action, &QAction::triggered, this,
                    [this, action] { pointMenuEntry(action->objectName()); });
    }

    connect(&timer2, &QTimer::timeout, this, &Form1::timer2_Tick);
    connect(device_.get(), &DeviceLink::scanBatch, this, &Form1::applyScanBatch);
    connect(device_.get(), &DeviceLink::scanAbandoned, this, &Form1::onScanAbandoned);
    connect(device_.get(), &DeviceLink::portLost, this, [this] { UpdateTitle(); });
    connect(device_.get(), &DeviceLink::openChanged, this, [this] { UpdateTitle(); });
    connect(device_.get(), &DeviceLink::message, presenter_, &MessagePresenter::show);
    connect(device_.get(), &DeviceLink::logLines, this, &Form1::appendLogLines);
    connect(device_.get(), &DeviceLink::commandLogged, this, &Form1::AddLog);
    connect(device_.get(), &DeviceLink::captureProgress, captureProgress, &QProgressBar::setValue);
    connect(device_.get(), &DeviceLink::captureFinished, this, [this](const CaptureResult &result) {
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
    logFlushTimer_.setSingleShot(true);
    connect(&logFlushTimer_, &QTimer::timeout, this, &Form1::flushCommandLog);
}

} // namespace QV
