#include "analysis/BandMeasurements.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// 100,000 points over 100 MHz: a noise floor with a 2 MHz wide modulated carrier in the middle.
std::vector<QV::TracePoint> Spectrum()
{
    constexpr int n = 100'000;
    std::vector<QV::TracePoint> points(n);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(-100.0, 2.0);
    for (int i = 0; i < n; ++i) {
        points[static_cast<std::size_t>(i)].x = 50.0 + 100.0 * i / n;
        points[static_cast<std::size_t>(i)].y =
            (i > 49'000 && i < 51'000) ? -30.0 + noise(random) / 4 : noise(random);
    }
    return points;
}

// Each row loads the sweep's levels, as one end of sweep does, and measures once.
void ChannelPower(benchmark::State &state)
{
    const auto points = Spectrum();
    QV::BandMeasurements m;
    for (auto _ : state) {
        m.load(points);
        benchmark::DoNotOptimize(m.channelPowerDb({99.0, 101.0}, 1.0));
    }
}
BENCHMARK(ChannelPower)->Unit(benchmark::kMillisecond);

void OccupiedBandwidth(benchmark::State &state)
{
    const auto points = Spectrum();
    QV::BandMeasurements m;
    for (auto _ : state) {
        m.load(points);
        benchmark::DoNotOptimize(m.occupiedBandwidth(m.wholeSweep(), 99.0));
    }
}
BENCHMARK(OccupiedBandwidth)->Unit(benchmark::kMillisecond);

void Acpr(benchmark::State &state)
{
    const auto points = Spectrum();
    QV::BandMeasurements m;
    for (auto _ : state) {
        m.load(points);
        benchmark::DoNotOptimize(m.acpr({100.0, 2.0, 5.0, 2.0}, 1.0));
    }
}
BENCHMARK(Acpr)->Unit(benchmark::kMillisecond);

} // namespace
