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
    // From each "sweep-end" to the next start's first command, "attenuate".
    double medianStartGapMs = 0;
    double maxStartGapMs = 0;
    // From that "attenuate" to the start's "scanraw": the round trips of the start's other commands.
    double medianStartCommandsMs = 0;
    // From each "scanraw" the analyzer read to its "}": the scan as the analyzer took it, its own
    // start and the lateness of its last piece included, which no program can shorten.
    double medianScanMs = 0;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// By point count and whether the peak search ran.
std::map<std::pair<int, bool>, ChainFigures> results;

// Gaps between each "sweep-end" and the next "scanraw" the simulator received, and the sweep rate
// from the first scan command to the last sweep end.
ChainFigures Measure(const std::vector<QV::sweeptest::SimEvent> &events)
{
    std::vector<double> gaps;
    std::vector<double> startGaps;
    std::vector<double> startCommands;
    std::vector<double> scans;
    std::int64_t lastScan = -1;
    std::int64_t lastEnd = -1;
    std::int64_t attenuateAt = -1;
    std::int64_t endWithoutStart = -1;
    std::int64_t firstScan = -1;
    int ends = 0;
    for (const auto &e : events) {
        if (e.kind == QLatin1String("sweep-end")) {
            if (lastScan >= 0)
                scans.push_back(static_cast<double>(e.ns - lastScan) / 1e6);
            lastScan = -1;
            lastEnd = e.ns;
            endWithoutStart = e.ns;
            ++ends;
        } else if (e.text.startsWith(QLatin1String("attenuate")) && endWithoutStart >= 0) {
            startGaps.push_back(static_cast<double>(e.ns - endWithoutStart) / 1e6);
            endWithoutStart = -1;
            attenuateAt = e.ns;
        } else if (e.text.startsWith(QLatin1String("scanraw"))) {
            if (attenuateAt >= 0)
                startCommands.push_back(static_cast<double>(e.ns - attenuateAt) / 1e6);
            attenuateAt = -1;
            lastScan = e.ns;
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
    if (!startGaps.empty()) {
        std::sort(startGaps.begin(), startGaps.end());
        f.medianStartGapMs = startGaps[startGaps.size() / 2];
        f.maxStartGapMs = startGaps.back();
    }
    f.medianStartCommandsMs = Median(startCommands);
    f.medianScanMs = Median(scans);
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

std::map<int, ChainFigures> pacedResults; // by readings per second

// An analyzer at its own pace: the limit its scan time sets is readings per second / points.
void BM_PacedRun(benchmark::State &state)
{
    const int perSecond = static_cast<int>(state.range(0));
    constexpr int kPoints = 300;
    const double limit = static_cast<double>(perSecond) / kPoints;
    const int sweeps = static_cast<int>(std::max(20.0, limit * 3));
    ChainFigures figures;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("sim.log"));
        QV::sweeptest::SimProcess sim({QStringLiteral("--points-per-second"), QString::number(perSecond),
                                       QStringLiteral("--log"), log});
        QV::sweeptest::SweepChain chain(sim.path(), log, QString::number(kPoints));
        if (!chain.run(sweeps, QV::sweeptest::StopAt::SweepStart, 120'000)) {
            state.SkipWithError("the run did not finish");
            return;
        }
        figures = Measure(QV::sweeptest::ReadSimLog(log));
    }
    pacedResults[perSecond] = figures;
    state.counters["start_gap_median_ms"] = figures.medianStartGapMs;
    state.counters["start_gap_max_ms"] = figures.maxStartGapMs;
    state.counters["start_commands_median_ms"] = figures.medianStartCommandsMs;
    state.counters["end_to_scan_median_ms"] = figures.medianGapMs;
    state.counters["sweeps_per_s"] = figures.sweepsPerSecond;
    state.counters["limit_per_s"] = limit;
    state.counters["share_of_limit"] = figures.sweepsPerSecond / limit;
    state.counters["scan_median_ms"] = figures.medianScanMs;
    if (figures.medianScanMs > 0)
        state.counters["share_of_scan_limit"] = figures.sweepsPerSecond * figures.medianScanMs / 1e3;
}

BENCHMARK(BM_PacedRun)
    ->Arg(2'000)
    ->Arg(20'000)
    ->ArgNames({"per_second"})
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
    std::printf("\n%12s %22s %10s %24s %20s %10s %10s %12s\n", "readings/s", "} to attenuate median",
                "max ms", "attenuate to scanraw ms", "} to scanraw ms", "sweeps/s", "limit/s", "scan ms");
    for (const auto &[perSecond, f] : pacedResults)
        std::printf("%12d %19.3f ms %10.3f %24.3f %20.3f %10.2f %10.2f %12.3f\n", perSecond,
                    f.medianStartGapMs, f.maxStartGapMs, f.medianStartCommandsMs, f.medianGapMs,
                    f.sweepsPerSecond, perSecond / 300.0, f.medianScanMs);
    return 0;
}
