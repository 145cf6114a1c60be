// A continuous run at 100,000 points against rodedu-sim at full speed, for --seconds N (default 60):
// how late a 5 ms timer of the window's event loop fires, resident memory per sweep and at its
// peak, and the sweeps completed.

#include "../../tests/integration/Simulator.h"

#include "app/Program.h"
#include "ui/ComboBox.h"
#include "ui/Form1.h"
#include "ui/MessagePresenter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTickMs = 5;
constexpr double kTargetP99Ms = 20.0;
constexpr double kTargetPeakMb = 150.0;

// A "VmRSS:" style line of /proc/self/status in MB.
double statusMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    // /proc files report a size of 0, so they are read whole rather than line by line to an end.
    const QByteArray prefix(key);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).simplified().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0.0;
}

double percentile(std::vector<double> sorted, double p)
{
    if (sorted.empty())
        return 0.0;
    std::sort(sorted.begin(), sorted.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

int secondsFromArguments(const QStringList &args)
{
    const qsizetype i = args.indexOf(QStringLiteral("--seconds"));
    bool ok = false;
    const int seconds = i >= 0 ? args.value(i + 1).toInt(&ok) : 60;
    return i >= 0 && (!ok || seconds <= 0) ? -1 : seconds;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    const int seconds = secondsFromArguments(QApplication::arguments());
    if (seconds < 0) {
        std::fprintf(stderr, "usage: ui_run_bench [--seconds N]\n");
        return 2;
    }

    QV::test::Simulator sim({QStringLiteral("--points-per-second"), QStringLiteral("0")});
    if (sim.path().isEmpty()) {
        std::fprintf(stderr, "rodedu-sim did not start\n");
        return 1;
    }
    int messages = 0;
    QV::ProgramOptions options;
    options.portName = sim.path();
    QV::Program program(options);
    QV::Form1 &form = *program.window();
    form.messages().setSink([&messages](const QV::UserMessage &m) {
        // The first start's missing last-settings file is expected; anything else is reported.
        if (m.caption != QStringLiteral("Error in reading configuration")) {
            ++messages;
            std::fprintf(stderr, "message: %s: %s\n", qPrintable(m.caption), qPrintable(m.text));
        }
    });
    form.setPortDialog([](QV::Form1 &) {});
    form.setExitHandler([](int) {});
    program.start();
    form.show();

    int sweeps = 0;
    std::vector<double> rssPerSweep;
    QObject::connect(&form, &QV::Form1::sweepEnded, &form, [&] {
        ++sweeps;
        rssPerSweep.push_back(statusMb("VmRSS:"));
    });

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

    form.control<QV::ComboBox>(QStringLiteral("mPointsBox"))->setText(QStringLiteral("100000"));
    form.ContinousSweep->click();
    // The first sweep (and the rebuild to 100,000 points) is left out of the figures.
    if (!QTest::qWaitFor([&] { return sweeps > 0; }, 60'000)) {
        std::fprintf(stderr, "no sweep ended within 60 s\n");
        return 1;
    }
    const int firstSweeps = sweeps;
    rssPerSweep.clear();
    clock.start();
    tick.start(kTickMs);
    QTest::qWait(seconds * 1000);
    tick.stop();
    const int measuredSweeps = sweeps - firstSweeps;
    form.ContinousSweep->click();
    // Lets the sweep in flight end with its "resume" before the window goes.
    (void)QTest::qWaitFor([&] { return form.SingleSweep->isEnabled(); }, 30'000);

    const double p50 = percentile(lateness, 0.50), p99 = percentile(lateness, 0.99);
    const double worst = lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end());
    const double rssMax =
        rssPerSweep.empty() ? 0.0 : *std::max_element(rssPerSweep.begin(), rssPerSweep.end());
    const double peak = statusMb("VmHWM:");
    std::printf("continuous run, %d points, %d s\n", form.trace().size(), seconds);
    std::printf("sweeps completed: %d (%.2f per second)\n", measuredSweeps, measuredSweeps / double(seconds));
    std::printf("event-loop latency p50: %.2f ms\n", p50);
    std::printf("event-loop latency p99: %.2f ms (target <= %.0f)\n", p99, kTargetP99Ms);
    std::printf("event-loop latency max: %.2f ms\n", worst);
    std::printf("resident memory per sweep, max: %.1f MB\n", rssMax);
    std::printf("peak memory: %.1f MB (target <= %.0f)\n", peak, kTargetPeakMb);
    std::printf("timer ticks: %zu, messages: %d\n", lateness.size(), messages);
    return 0;
}
