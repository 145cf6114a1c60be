#include "sweep_chain_harness.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace {

struct ChainFigures {
    double medianGapMs = 0;
    double maxGapMs = 0;
    double sweepsPerSecond = 0;
};

// By point count and whether the peak search ran.
std::map<std::pair<int, bool>, ChainFigures> results;

// Gaps between each "sweep-end" and the next "scanraw" the simulator received, and the sweep rate
// from the first scan command to the last sweep end.
ChainFigures Measure(const std::vector<QV::sweeptest::SimEvent> &events)
{
    std::vector<double> gaps;
    std::int64_t lastEnd = -1;
    std::int64_t firstScan = -1;
    int ends = 0;
    for (const auto &e : events) {
        if (e.kind == QLatin1String("sweep-end")) {
            lastEnd = e.ns;
            ++ends;
        } else if (e.text.startsWith(QLatin1String("scanraw"))) {
            if (firstScan < 0)
                firstScan = e.ns;
            if (lastEnd >= 0)
                gaps.push_back(static_cast<double>(e.ns - lastEnd) / 1e6);
        }
    }
    ChainFigures f;
    if (!gaps.empty()) {
        std::sort(gaps.begin(), gaps.end());
        f.medianGapMs = gaps[gaps.size() / 2];
        f.maxGapMs = gaps.back();
    }
    if (ends > 0 && lastEnd > firstScan)
        f.sweepsPerSecond = ends / (static_cast<double>(lastEnd - firstScan) / 1e9);
    return f;
}

void BM_ContinuousRun(benchmark::State &state)
{
    const int points = static_cast<int>(state.range(0));
    const bool search = state.range(1) != 0;
    const int sweeps = points >= 100'000 ? 8 : 30;
    ChainFigures figures;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("sim.log"));
        QV::sweeptest::SimProcess sim(
            {QStringLiteral("--points-per-second"), QStringLiteral("0"), QStringLiteral("--log"), log});
        QV::sweeptest::SweepChain chain(sim.path(), log, QString::number(points));
        // A negative peak width skips the search that each sweep end runs before chaining the next.
        if (!search)
            chain.session.setText(&QV::SessionState::peakWidthBox, QStringLiteral("-1"));
        if (!chain.run(sweeps, QV::sweeptest::StopAt::SweepStart, 120'000)) {
            state.SkipWithError("the run did not finish");
            return;
        }
        figures = Measure(QV::sweeptest::ReadSimLog(log));
    }
    results[{points, search}] = figures;
    state.counters["gap_median_ms"] = figures.medianGapMs;
    state.counters["gap_max_ms"] = figures.maxGapMs;
    state.counters["sweeps_per_s"] = figures.sweepsPerSecond;
}

// Points, and peak search on (as the program runs) or off (the chain alone).
BENCHMARK(BM_ContinuousRun)
    ->ArgsProduct({{300, 10'000, 100'000}, {1, 0}})
    ->ArgNames({"points", "search"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%10s %8s %16s %14s %14s\n", "points", "search", "gap median ms", "gap max ms", "sweeps/s");
    for (const auto &[key, f] : results)
        std::printf("%10d %8s %16.3f %14.3f %14.1f\n", key.first, key.second ? "on" : "off", f.medianGapMs,
                    f.maxGapMs, f.sweepsPerSecond);
    return 0;
}
