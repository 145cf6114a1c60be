#include "ui/window/Form1.h"

#include "ui/chart/SpectrumChart.h"
#include "ui/dialogs/Logger.h"
#include "ui/window/AmplitudeMenu.h"
#include "ui/window/MessagePresenter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

namespace QV {

Form1::Form1(Session &session, QWidget *parent) : QMainWindow(parent), session_(session)
{
    presenter_ = new MessagePresenter(this);
    exitHandler_ = [](int code) { QApplication::exit(code); };
    buildControls();
    bindControls();
    connectMenus();
    connectSession();
    buildViews();
    amplitudeMenu_ = new AmplitudeMenu(session_, this);
    menuBar()->addMenu(amplitudeMenu_);
    statusBar()->addPermanentWidget(amplitudeMenu_->statusLabel());
    session_.setEvidencePicture([this] { return chart1->grab().toImage(); });
    showState();
    showView();
    showButtons();
}

Form1::~Form1() = default;

void Form1::setLastSettings(const QString &path, bool closeWrites)
{
    lastSettingsPath_ = path;
    closeWritesLastSettings_ = closeWrites;
}

void Form1::connectSession()
{
    connect(&session_, &Session::stateChanged, this, [this] {
        showState();
        showButtons();
    });
    connect(&session_, &Session::viewChanged, this, &Form1::showView);
    // Per batch of readings: only arm the chart's frame; the accessible texts change with the
    // markers, at the sweep's end.
    connect(&session_, &Session::traceChanged, chart1, &SpectrumChart::traceChanged);
    connect(&session_, &Session::sweepEnded, this, [this] {
        updateAccessibility();
        emit sweepEnded();
    });
    connect(&session_, &Session::message, this, [this](const UserMessage &m) { presenter_->show(m); });
    connect(&session_, &Session::portDialogRequested, this, &Form1::openPortDialog);
    connect(&session_, &Session::logLines, this, &Form1::appendLogLines);
    connect(&session_, &Session::commandLogged, this, &Form1::AddLog);
    connect(&session_, &Session::captureProgress, captureProgress, &QProgressBar::setValue);
    connect(&session_, &Session::captureFinished, this, [this] {
        if (session_.captureTaken())
            captureBox->setPixmap(QPixmap::fromImage(session_.capturedImage()));
        captureButton->setEnabled(true);
    });
    connect(&session_, &Session::connectionChanged, this, &Form1::showView);
    // Turning the page marks a fresh start, as any change of what is measured does.
    connect(tabControl1, &QTabWidget::currentChanged, this, [this] { session_.markFreshStart(); });
}

void Form1::openPortDialog()
{
    if (portDialog_)
        portDialog_(*this);
    else
        showPortSelector();
}

void Form1::finish(bool writeLastSettings)
{
    if (finished_)
        return;
    finished_ = true;
    savePreferences();
    // No per-user folder (start-up could not make it): there is nowhere to write to.
    if (writeLastSettings && !lastSettingsPath_.isEmpty())
        (void)session_.WriteConfiguration(lastSettingsPath_);
    session_.shutDown();
    exitHandler_(0);
}

void Form1::exitToolStripMenuItem_Click()
{
    finish(true);
}

void Form1::closeEvent(QCloseEvent *event)
{
    event->accept();
    finish(closeWritesLastSettings_);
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
    // Only a press on the window's own background acts like a press on the chart at the same x;
    // presses that a label, a page, a group box or the status strip ignored reach here too.
    const QWidget *under = childAt(event->position().toPoint());
    if (under == nullptr || under == centralWidget() || under->objectName() == QLatin1String("sweepColumn")) {
        const QPoint inChart = chart1->mapFrom(this, event->position().toPoint());
        chart1_MouseDown(event->button(), inChart);
    }
    QMainWindow::mousePressEvent(event);
}

void Form1::showMessage(const QString &text, const QString &caption, MessageIcon icon)
{
    session_.showMessage({caption, text, icon});
}

void Form1::SingleSweep_Click()
{
    tabControl1->setCurrentIndex(0);
    if (const auto answer = session_.pressSweep(Session::SweepPress::Single))
        presenter_->show(*answer);
}

void Form1::ContinousSweep_Click()
{
    tabControl1->setCurrentIndex(0);
    if (const auto answer = session_.pressSweep(Session::SweepPress::Run))
        presenter_->show(*answer);
}

} // namespace QV
