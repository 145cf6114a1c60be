#include "RodeduVersion.h"
#include "app/CommandLine.h"
#include "app/HeadlessRun.h"
#include "app/Program.h"
#include "app/QuitOnSignal.h"
#include "device/AnalyzerLink.h"
#include "session/Session.h"
#include "session/SessionRecorder.h"
#include "ui/chart/SpectrumChart.h"
#include "ui/window/Form1.h"
#include "ui/window/MessagePresenter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int kScreenshotTimeoutMs = 20'000;

QStringList Arguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void PrintMessage(const QV::UserMessage &m)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(m.caption), qPrintable(m.text));
}

// Runs without anyone at the screen: messages go to stderr instead of modal boxes, and a port that
// does not answer opens no dialog.
void Unattended(QV::Form1 &window)
{
    window.messages().setSink([](const QV::UserMessage &m) { PrintMessage(m); });
    window.setPortDialog([](QV::Form1 &) {});
}

// Presses "Single" once the window is shown and connected, and grabs the window once the sweep
// has ended with its markers drawn.
void ArmScreenshot(QV::Form1 &window, const QString &path)
{
    auto *clock = new QElapsedTimer;
    clock->start();
    auto press = [&window] { window.SingleSweep_Click(); };
    QObject::connect(&window, &QV::Form1::sweepEnded, &window, [&window, path, clock, press] {
        if (window.chart()->markerLabels().isEmpty() && clock->elapsed() < kScreenshotTimeoutMs) {
            QTimer::singleShot(0, &window, press);
            return;
        }
        // One more pass so the chart's coalesced redraw of the markers lands in the grab.
        QTimer::singleShot(100, &window, [&window, path] {
            if (!window.grab().save(path, "PNG")) {
                std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
                QApplication::exit(1);
                return;
            }
            std::printf("%s\n", qPrintable(path));
            std::fflush(stdout);
            QApplication::exit(0);
        });
    });
    QTimer::singleShot(kScreenshotTimeoutMs, &window, [] {
        std::fputs("No sweep with markers within 20 s; no screenshot taken\n", stderr);
        QApplication::exit(1);
    });
    QTimer::singleShot(0, &window, [&window, press] {
        if (window.session().portOpen())
            return press();
        auto *once = new QMetaObject::Connection;
        *once = QObject::connect(&window.session(), &QV::Session::connectionChanged, &window,
                                 [&window, once, press] {
                                     if (!window.session().portOpen())
                                         return;
                                     QObject::disconnect(*once);
                                     delete once;
                                     press();
                                 });
    });
}

QV::ProgramOptions ProgramOptionsOf(const QV::CommandLineOptions &options)
{
    QV::ProgramOptions p;
    p.settingsFile = options.settingsFile;
    p.portName = options.portName;
    p.headless = options.headless;
    p.remote = options.remote;
    p.record = options.record;
    p.recordIntervalSeconds = options.recordIntervalSeconds;
    p.recordReduce = options.recordReduce;
    p.recordMaxBytes = options.recordMaxBytes;
    return p;
}

int RunHeadless(int argc, char **argv, const QV::CommandLineOptions &options)
{
    QCoreApplication app(argc, argv);
    QV::QuitOnTerminationSignals();
    QV::Program program(ProgramOptionsOf(options));
    QObject::connect(&program.session(), &QV::Session::message, &app, &PrintMessage);
    // Nobody watches a status strip here: the connection's changes go to stderr as its lines.
    QV::AnalyzerLink &device = program.session().device();
    QObject::connect(&device, &QV::AnalyzerLink::reconnecting, &app,
                     [] { std::fputs("The connection to the Rodedu was lost\n", stderr); });
    QObject::connect(&device, &QV::AnalyzerLink::reconnected, &app, [&device] {
        std::fprintf(stderr, "Reconnected to %s\n", qPrintable(device.portName()));
    });
    QV::SessionRecorder &recorder = program.session().recorder();
    QObject::connect(&recorder, &QV::SessionRecorder::failed, &app,
                     [](const QString &reason) { std::fprintf(stderr, "%s\n", qPrintable(reason)); });
    QObject::connect(
        &recorder, &QV::SessionRecorder::serverChanged, &app,
        [](bool reachable, int waiting, const QString &why) {
            if (reachable)
                std::fprintf(stderr, "Recording: server reachable again, sending %d waiting sweeps\n",
                             waiting);
            else
                std::fprintf(stderr, "Recording: server unreachable (%s), sweeps wait in the spool\n",
                             qPrintable(why.trimmed()));
        });
    QV::HeadlessRun run(program.session());
    if (!program.start())
        return 2;
    if (!options.record.isEmpty() && options.remote.isEmpty())
        run.runContinuously();
    if (options.durationSeconds > 0)
        run.endAfter(options.durationSeconds);
    // The last-settings file is the window's user's; a headless run never writes it.
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Before any GUI object exists, so --help and --version work without a display.
    const QV::CommandLineOptions options = QV::ParseCommandLine(Arguments(argc, argv));
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(options.error), qPrintable(QV::UsageText()));
        return 2;
    }
    if (options.help) {
        std::fputs(qPrintable(QV::UsageText()), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("rodedu %s\n", QV::kApplicationVersion);
        return 0;
    }
    if (options.headless)
        return RunHeadless(argc, argv, options);

    QApplication app(argc, argv);
    // The desktop's name for the program, so its menu entry and icon go with the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("rodedu"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/rodedu/rodedu.png")));
    QV::Program program(ProgramOptionsOf(options));
    QV::Form1 &window = *program.window();
    const bool unattended = options.writeSettings || !options.screenshotPath.isEmpty();
    if (unattended)
        Unattended(window);
    // A logout or a kill ends the window as File/"Exit" does, so the session's changes are kept.
    QV::QuitOnTerminationSignals([&window] { window.exitToolStripMenuItem_Click(); });
    if (!program.start())
        return 2;
    // A signal that came while a start-up message box was open has ended the window already.
    if (window.finished())
        return 0;
    if (options.writeSettings)
        return program.session().WriteConfiguration(options.writeSettingsPath, options.portName) ? 0 : 1;
    window.show();
    if (!options.screenshotPath.isEmpty())
        ArmScreenshot(window, options.screenshotPath);
    // The screenshot run ends through QApplication::exit, never through Exit or close, so the
    // last-settings file stays as it was.
    return app.exec();
}
