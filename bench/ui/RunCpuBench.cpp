// The program's share of one core (utime + stime of all its threads over wall time) during a
// continuous run against rodedu-sim at its own pace (2,000 readings/s), for --seconds N (default
// 60) at --points N (default 300). --waterfall shows the waterfall.

#include "ProgramRun.h"

#include "ui/chart/SpectrumChart.h"
#include "ui/controls/ComboBox.h"

#include <QApplication>

int main(int argc, char **argv)
{
    const QV::bench::BenchEnvironment environment;
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const int seconds = QV::bench::intArgument(args, QStringLiteral("--seconds"), 60);
    const int points = QV::bench::intArgument(args, QStringLiteral("--points"), 300);
    const bool waterfall = args.contains(QStringLiteral("--waterfall"));
    if (seconds < 0 || points < 0) {
        std::fprintf(stderr, "usage: ui_cpu_bench [--seconds N] [--points N] [--waterfall]\n");
        return 2;
    }
    const double target = waterfall ? 7.0 : 2.0;

    QV::bench::ProgramRun run({});
    if (!run.connected())
        return 1;
    run.showWaterfall(waterfall);
    run.form().control<QV::ComboBox>(QStringLiteral("mPointsBox"))->setText(QString::number(points));
    if (!run.startRun())
        return 1;

    const int firstSweeps = run.session().sweepsCompleted();
    int frames = 0;
    QObject::connect(run.form().chart(), &QV::SpectrumChart::frameDrawn, [&frames] { ++frames; });
    const QString status = QV::bench::mainThreadStatus();
    const double wakeups0 = QV::bench::statusField(status, "voluntary_ctxt_switches:");
    const double cpu0 = QV::bench::processCpuSeconds();
    const auto threads0 = QV::bench::threadTimes();
    QElapsedTimer clock;
    clock.start();
    QV::bench::runEventLoop(seconds * 1000);
    const double cpu = QV::bench::processCpuSeconds() - cpu0;
    const auto threads = QV::bench::threadTimes();
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double wakeups = QV::bench::statusField(status, "voluntary_ctxt_switches:") - wakeups0;
    const int sweeps = run.session().sweepsCompleted() - firstSweeps;

    std::printf("continuous run, %d points at the simulator's pace, %d s%s (%s)\n",
                run.form().session().trace().size(), seconds, waterfall ? ", waterfall shown" : "",
                qPrintable(QGuiApplication::platformName()));
    std::printf("cpu share: %.2f %% of one core (target <= %.0f)\n", 100.0 * cpu / elapsed, target);
    std::printf("sweeps completed: %d (%.2f per second)\n", sweeps, sweeps / elapsed);
    std::printf("chart frames: %.1f per second\n", frames / elapsed);
    std::printf("main-thread wake-ups: %.1f per second%s\n", wakeups / elapsed,
                waterfall ? "" : " (target <= 40)");
    std::printf("messages: %d\n", run.messages());
    // Where the share goes: the window's thread draws, the serial thread wakes for the analyzer's
    // pieces, the display connection's reader passes events on.
    QV::bench::printThreadShares(threads0, threads, elapsed);
    return 0;
}
