// A connected window with no sweep, for --seconds N (default 10): how often the main thread wakes
// up, from its voluntary context switches (each one a sleep that ended). Preemptions of a running
// thread (nonvoluntary) are the machine's doing and are shown apart. --waterfall shows the waterfall.

#include "ProgramRun.h"

#include <QApplication>

namespace {

constexpr double kTargetPerSecond = 12.0;
// Start-up (the probe, the start-up trace, the first frames) settles before the count starts.
constexpr int kSettleMs = 3000;

} // namespace

int main(int argc, char **argv)
{
    const QV::bench::BenchEnvironment environment;
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const int seconds = QV::bench::intArgument(args, QStringLiteral("--seconds"), 10);
    const bool waterfall = args.contains(QStringLiteral("--waterfall"));
    if (seconds < 0) {
        std::fprintf(stderr, "usage: ui_idle_bench [--seconds N] [--waterfall]\n");
        return 2;
    }

    QV::bench::ProgramRun run({});
    if (!run.connected())
        return 1;
    run.showWaterfall(waterfall);
    QV::bench::runEventLoop(kSettleMs);

    const QString status = QV::bench::mainThreadStatus();
    const double voluntary0 = QV::bench::statusField(status, "voluntary_ctxt_switches:");
    const double preempted0 = QV::bench::statusField(status, "nonvoluntary_ctxt_switches:");
    QElapsedTimer clock;
    clock.start();
    QV::bench::runEventLoop(seconds * 1000);
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double voluntary = QV::bench::statusField(status, "voluntary_ctxt_switches:") - voluntary0;
    const double preempted = QV::bench::statusField(status, "nonvoluntary_ctxt_switches:") - preempted0;

    std::printf("connected window, no sweep, %d s%s (%s)\n", seconds, waterfall ? ", waterfall shown" : "",
                qPrintable(QGuiApplication::platformName()));
    std::printf("main-thread wake-ups: %.1f per second (target <= %.0f)\n", voluntary / elapsed,
                kTargetPerSecond);
    std::printf("main-thread preemptions: %.1f per second\n", preempted / elapsed);
    std::printf("connection: %s, messages: %d\n", qPrintable(run.session().connectionText()), run.messages());
    return 0;
}
