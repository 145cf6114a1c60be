// A continuous run against rodedu-sim at full speed, for --seconds N (default 60), at --points N
// (default 100,000): how late a 5 ms timer of the window's event loop fires, resident memory per
// sweep, over the run and at its peak, and the sweep rate. --waterfall shows the waterfall, --log
// opens the log window (View/"View Log...") before the run.

#include "ProgramRun.h"

#include "ui/controls/ComboBox.h"
#include "ui/dialogs/Logger.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTimer>

namespace {

constexpr int kTickMs = 5;
constexpr double kTargetP99Ms = 10.0;
constexpr double kTargetPeakMb = 150.0;

} // namespace

int main(int argc, char **argv)
{
    const QV::bench::BenchEnvironment environment;
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const int seconds = QV::bench::intArgument(args, QStringLiteral("--seconds"), 60);
    const int points = QV::bench::intArgument(args, QStringLiteral("--points"), 100'000);
    const bool waterfall = args.contains(QStringLiteral("--waterfall"));
    const bool log = args.contains(QStringLiteral("--log"));
    if (seconds < 0 || points < 0) {
        std::fprintf(stderr, "usage: ui_run_bench [--seconds N] [--points N] [--waterfall] [--log]\n");
        return 2;
    }

    QV::bench::ProgramRun run({QStringLiteral("--points-per-second"), QStringLiteral("0")});
    if (!run.connected())
        return 1;
    QV::Form1 &form = run.form();
    run.showWaterfall(waterfall);
    if (log)
        form.viewLogToolStripMenuItem_Click();

    std::vector<double> rssPerSweep;
    QObject::connect(&form, &QV::Form1::sweepEnded, &form,
                     [&] { rssPerSweep.push_back(QV::bench::statusMb("VmRSS:")); });

    std::vector<double> lateness;
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &form, [&] {
        const qint64 now = clock.nsecsElapsed();
        lateness.push_back(std::max(0.0, static_cast<double>(now - last) / 1e6 - kTickMs));
        last = now;
    });
    // Resident memory each tenth of the run, so a plateau (or a climb) shows.
    std::vector<double> rssOverRun;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &form,
                     [&] { rssOverRun.push_back(QV::bench::statusMb("VmRSS:")); });

    form.control<QV::ComboBox>(QStringLiteral("mPointsBox"))->setText(QString::number(points));
    // The first sweep (and the rebuild to the new point count) is left out of the figures.
    if (!run.startRun())
        return 1;
    const int firstSweeps = run.session().sweepsCompleted();
    rssPerSweep.clear();
    clock.start();
    tick.start(kTickMs);
    sample.start(seconds * 100);
    QV::bench::runEventLoop(seconds * 1000);
    tick.stop();
    sample.stop();
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const int measuredSweeps = run.session().sweepsCompleted() - firstSweeps;

    const double p50 = QV::bench::percentile(lateness, 0.50), p99 = QV::bench::percentile(lateness, 0.99);
    const double worst = lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end());
    const double rssMax =
        rssPerSweep.empty() ? 0.0 : *std::max_element(rssPerSweep.begin(), rssPerSweep.end());
    const double peak = QV::bench::statusMb("VmHWM:");
    std::printf("continuous run, %d points, %d s%s%s\n", form.session().trace().size(), seconds,
                waterfall ? ", waterfall shown" : "", log ? ", log window open" : "");
    std::printf("sweeps completed: %d (%.2f per second)\n", measuredSweeps, measuredSweeps / elapsed);
    std::printf("event-loop latency p50: %.2f ms\n", p50);
    std::printf("event-loop latency p99: %.2f ms (target <= %.0f)\n", p99, kTargetP99Ms);
    std::printf("event-loop latency max: %.2f ms\n", worst);
    std::printf("resident memory per sweep, max: %.1f MB\n", rssMax);
    std::printf("resident memory over the run:");
    for (const double mb : rssOverRun)
        std::printf(" %.0f", mb);
    std::printf(" MB\n");
    std::printf("peak memory: %.1f MB (target <= %.0f)\n", peak, kTargetPeakMb);
    if (QV::Logger *logger = form.logWindow())
        std::printf("log lines: %d\n", logger->logView->model()->rowCount());
    std::printf("timer ticks: %zu, messages: %d\n", lateness.size(), run.messages());
    return 0;
}
