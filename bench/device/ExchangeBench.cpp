#include "../../tests/PathFromTest.h"
#include "device/DeviceLink.h"

#include <QCoreApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// One command exchange as the window sees it: post, write, read to the prompt, result back here.
void BM_CommandExchange(benchmark::State &state)
{
    QProcess sim;
    // Argument 0: the simulator's own prompt delay; 1: none, to see the link's share alone.
    QStringList flags{"--points-per-second", "0"};
    if (state.range(0) == 1)
        flags << "--prompt-delay"
              << "0";
    sim.start(QString::fromStdString(QV::test::pathFromTest(RODEDU_SIM_PATH)), flags);
    if (!sim.waitForStarted(10'000) || !sim.waitForReadyRead(10'000)) {
        state.SkipWithError("rodedu-sim did not start");
        return;
    }
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QV::DeviceLink link;
    link.setPortName(path);

    const auto exchange = [&link] {
        bool done = false;
        link.Send(QStringLiteral("version"), [&done] { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    exchange(); // opens the port

    std::vector<double> micros;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        exchange();
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros.empty() ? 0.0 : micros[micros.size() / 2];
    state.counters["p90_us"] = micros.empty() ? 0.0 : micros[micros.size() * 9 / 10];
    sim.kill();
    sim.waitForFinished();
}
BENCHMARK(BM_CommandExchange)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
