#include "analysis/LimitPresets.h"
#include "analysis/LimitTest.h"

#include "sweep/TraceStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace {

// 100,000 points of noise around -60 dB from 0.15 to 30 MHz: a conducted emissions sweep.
std::vector<QV::TracePoint> ConductedSweep(int points)
{
    std::vector<QV::TracePoint> out(static_cast<std::size_t>(points));
    std::mt19937 random(7);
    std::normal_distribution<double> noise(-60.0, 3.0);
    for (int i = 0; i < points; ++i) {
        out[static_cast<std::size_t>(i)].x = 0.15 + (30.0 - 0.15) * i / (points - 1);
        out[static_cast<std::size_t>(i)].y = noise(random);
    }
    return out;
}

QV::AmplitudeChain BenchChain()
{
    QV::AmplitudeChain chain;
    chain.setUnit(QV::LevelUnit::dBuV);
    chain.setOffsetDb(10);
    chain.addTable(
        QV::CorrectionTable(QStringLiteral("lisn.csv"), {{0.15, 0.5}, {1, 0.2}, {10, 0.3}, {30, 0.8}}));
    chain.addTable(QV::CorrectionTable(QStringLiteral("cable.csv"), {{0, 0}, {30, -0.4}}));
    return chain;
}

QV::LimitTest BenchLines()
{
    QV::LimitTest test;
    for (const QV::LimitLine &preset : QV::LimitPresets()) {
        if (preset.name.contains(QStringLiteral("class B conducted")))
            test.lines().push_back(preset);
    }
    return test;
}

// The chain and two limit lines at a sweep end, from the trace points: the shown levels through an
// offset and two correction tables, then the class B quasi-peak and average lines over every point.
void LimitSweepEnd(benchmark::State &state)
{
    const std::vector<QV::TracePoint> points = ConductedSweep(static_cast<int>(state.range(0)));
    const QV::AmplitudeChain chain = BenchChain();
    QV::LimitTest test = BenchLines();
    int failing = 0;
    for (auto _ : state) {
        test.testTrace(points, chain, false, false);
        failing = static_cast<int>(test.results().front().failing.size());
        benchmark::DoNotOptimize(failing);
    }
    state.counters["lines"] = static_cast<double>(test.lines().size());
    state.counters["failing"] = failing;
}
BENCHMARK(LimitSweepEnd)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// What the chain and the two lines add to a sweep end, which reads the trace points into plain
// frequency and level arrays once for every view (peak search, measurements, limits): each
// iteration times that read through the chain followed by the two lines' test, less the same read
// without a chain. The two go in turns first, so neither always finds the points in the cache the
// other just filled.
void ChainAndLimitsAdded(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const std::vector<QV::TracePoint> points = ConductedSweep(static_cast<int>(state.range(0)));
    const QV::AmplitudeChain none;
    const QV::AmplitudeChain chain = BenchChain();
    QV::LimitTest test = BenchLines();
    std::vector<double> mhz;
    std::vector<double> levels;
    const auto timed = [](auto &&work) {
        const Clock::time_point start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto plain = [&] { none.shownLevels(points, mhz, levels); };
    const auto tested = [&] { benchmark::DoNotOptimize(test.testTrace(points, chain, false, false)); };
    bool plainFirst = true;
    for (auto _ : state) {
        double added = 0.0;
        if (plainFirst) {
            added -= timed(plain);
            added += timed(tested);
        } else {
            added += timed(tested);
            added -= timed(plain);
        }
        plainFirst = !plainFirst;
        state.SetIterationTime(std::max(0.0, added));
    }
    state.counters["failing"] = static_cast<double>(test.results().front().failing.size());
}
BENCHMARK(ChainAndLimitsAdded)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The two lines' test alone over shown levels already read: the part of a sweep end the lines add.
void TwoLimitLines(benchmark::State &state)
{
    const std::vector<QV::TracePoint> points = ConductedSweep(static_cast<int>(state.range(0)));
    std::vector<double> mhz;
    std::vector<double> shown;
    const QV::AmplitudeChain chain = BenchChain();
    chain.shownLevels(points, mhz, shown);
    QV::LimitTest test = BenchLines();
    for (auto _ : state)
        benchmark::DoNotOptimize(test.testSweep(mhz, shown, chain.unit(), false));
    state.counters["failing"] = static_cast<double>(test.results().front().failing.size());
}
BENCHMARK(TwoLimitLines)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The sweep end's one read of the trace points into those arrays, with no chain.
void SweepEndLevels(benchmark::State &state)
{
    const std::vector<QV::TracePoint> points = ConductedSweep(static_cast<int>(state.range(0)));
    std::vector<double> mhz;
    std::vector<double> levels;
    const QV::AmplitudeChain none;
    for (auto _ : state) {
        none.shownLevels(points, mhz, levels);
        benchmark::DoNotOptimize(levels.data());
    }
}
BENCHMARK(SweepEndLevels)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
