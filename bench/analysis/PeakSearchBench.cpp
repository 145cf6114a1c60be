#include "analysis/PeakSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

// A noise floor around -100 dB with carriers a few points wide, as a wide sweep shows them.
QV::TraceStore NoisySpectrum(int points)
{
    QV::TraceStore store;
    store.Measurement.points.resize(static_cast<std::size_t>(points));
    store.mPoints = points;
    std::mt19937 random(12345);
    std::normal_distribution<double> noise(-100.0, 2.0);
    for (int i = 0; i < points; ++i) {
        QV::TracePoint &p = store.Measurement.points[static_cast<std::size_t>(i)];
        p.x = 1.0 + 299.0 * i / points;
        p.y = noise(random);
    }
    const double carriers[][2] = {{0.05, -20.0}, {0.2, -35.0}, {0.33, -60.0}, {0.5, -10.0},
                                  {0.51, -40.0}, {0.7, -55.0}, {0.9, -30.0}};
    for (const auto &[where, level] : carriers) {
        const int centre = static_cast<int>(where * points);
        for (int d = -3; d <= 3; ++d) {
            auto &y = store.Measurement.points[static_cast<std::size_t>(centre + d)].y;
            y = std::max(y, level - 25.0 * d * d);
        }
    }
    return store;
}

void FindPeaks(benchmark::State &state)
{
    QV::TraceStore store = NoisySpectrum(100'000);
    QV::PeakSearchInputs in;
    in.peakWidthText = QString::number(state.range(0));
    in.peakDeltaText = QString::number(state.range(1));
    in.markers = 8;
    in.spanHz = 299'000'000;
    in.measurement.minMax = true;
    QV::PeakSearch search;
    int shown = 0;
    for (auto _ : state) {
        shown = search.FindPeaks(store, in).shown;
        benchmark::DoNotOptimize(shown);
    }
    state.counters["markers"] = shown;
    state.counters["candidates"] = static_cast<double>(search.candidates().size());
}
// Width and delta: the defaults, the narrowest width that compares neighbours, and that width with
// no delta, where nearly every noise bump is a candidate.
BENCHMARK(FindPeaks)->Args({20, 20})->Args({4, 20})->Args({4, 0})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
