#include "sweep/TraceStore.h"
#include "ui/waterfall/Waterfall.h"
#include "ui/waterfall/WaterfallModel.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace {

void FillNoise(QV::TraceStore &store, unsigned &seed)
{
    for (QV::TracePoint &p : store.Measurement.points) {
        seed = seed * 1103515245u + 12345u;
        p.y = -60.0 - static_cast<double>((seed >> 16) % 4000) / 100.0;
    }
}

// One completed sweep of range(0) points binned into a 1000-column row, on a linear (range(1) = 0)
// or logarithmic axis.
void BM_AppendRow(benchmark::State &state)
{
    const int points = static_cast<int>(state.range(0));
    const bool logarithmic = state.range(1) != 0;
    QV::TraceStore store;
    store.SetPoints(points, 1'000'000, 401'000'000, logarithmic);
    QV::WaterfallModel model;
    model.setColumns(1000);
    model.setAxis({1.0, 401.0, logarithmic});
    unsigned seed = 1;
    double now = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        FillNoise(store, seed);
        state.ResumeTiming();
        model.sweepEnded(store, now += 0.1);
        benchmark::DoNotOptimize(model.level(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_AppendRow)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({300, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A waterfall with 1000 x mapHeight pixels of rows over a full 500-row history.
struct FullWaterfall {
    explicit FullWaterfall(int points, int mapHeight = 300)
    {
        store.SetPoints(points, 100'000'000, 400'000'000, false);
        waterfall.setTraceStore(&store);
        waterfall.setFrequencyRange(100.0, 400.0, false);
        waterfall.setLevelRange(0.0, -120.0);
        waterfall.resize(1052, mapHeight);
        waterfall.resize(1052, mapHeight + (mapHeight - waterfall.mapRect().height()));
        image = QImage(waterfall.size(), QImage::Format_ARGB32_Premultiplied);
        for (int k = 0; k < 500; ++k) {
            FillNoise(store, seed);
            waterfall.sweepEnded();
        }
        paint();
    }
    void paint(const QRegion &region = QRegion())
    {
        QPainter painter(&image);
        waterfall.render(&painter, QPoint(), region);
    }

    unsigned seed = 1;
    QV::TraceStore store;
    QV::Waterfall waterfall;
    QImage image;
};

// One whole frame as a completed sweep leaves it: the new row coloured, every row moved down. At
// 300 pixels the newest 300 rows show one pixel each; at 600 the 500 rows are stretched.
void BM_FrameAfterSweep(benchmark::State &state)
{
    const int height = static_cast<int>(state.range(0));
    FullWaterfall w(300, height);
    if (w.waterfall.mapRect().size() != QSize(1000, height))
        state.SkipWithError("map is not 1000 pixels wide at the asked height");
    for (auto _ : state) {
        state.PauseTiming();
        FillNoise(w.store, w.seed);
        w.waterfall.sweepEnded();
        state.ResumeTiming();
        w.paint();
        benchmark::DoNotOptimize(w.image.constBits());
    }
}
BENCHMARK(BM_FrameAfterSweep)
    ->Arg(300)
    ->Arg(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A frame after the level range changed: all 500 rows recoloured.
void BM_FrameAfterLevelChange(benchmark::State &state)
{
    FullWaterfall w(300);
    double top = 0.0;
    for (auto _ : state) {
        w.waterfall.setLevelRange(top = (top == 0.0 ? -10.0 : 0.0), -120.0);
        w.paint();
        benchmark::DoNotOptimize(w.image.constBits());
    }
}
BENCHMARK(BM_FrameAfterLevelChange)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One coalesced tick of a 300-point run at 2,000 readings/s: 32 readings, then the live row's
// strip repainted.
void BM_LiveTick(benchmark::State &state)
{
    FullWaterfall w(300);
    const QV::AccumulationContext ctx{100'000'000, 400'000'000};
    const QRect map = w.waterfall.mapRect();
    const QRegion strip(map.left(), map.top(), map.width(), 2);
    w.store.measurement = 0;
    for (auto _ : state) {
        for (int k = 0; k < 32; ++k) {
            if (w.store.measurement > w.store.size()) {
                w.waterfall.sweepEnded();
                w.store.measurement = 0;
            }
            w.store.AddPoint(-50.0 - k, ctx);
        }
        w.waterfall.readingsArrived();
        w.paint(strip);
        benchmark::DoNotOptimize(w.image.constBits());
    }
}
BENCHMARK(BM_LiveTick)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The waterfall's share of a core in a 300-point run at 2,000 readings/s: a shown 1000 x 300
// waterfall fed 10 readings every 5 ms for range(0) seconds of the event loop, with the sweep's end
// every 300 readings. Counts the process's CPU time, so the feeding timer is included; range(1) = 0
// runs the same feed without the waterfall, as the baseline.
void BM_RunCpuShare(benchmark::State &state)
{
    FullWaterfall w(300);
    w.waterfall.show();
    const QV::AccumulationContext ctx{100'000'000, 400'000'000};
    QTimer feed;
    feed.setInterval(5);
    const bool fed = state.range(1) != 0;
    QObject::connect(&feed, &QTimer::timeout, [&w, &ctx, fed] {
        for (int k = 0; k < 10; ++k) {
            if (w.store.measurement > w.store.size()) {
                if (fed)
                    w.waterfall.sweepEnded();
                w.store.measurement = 0;
            }
            w.seed = w.seed * 1103515245u + 12345u;
            w.store.AddPoint(-60.0 - static_cast<double>((w.seed >> 16) % 4000) / 100.0, ctx);
        }
        if (fed)
            w.waterfall.readingsArrived();
    });
    w.store.measurement = 0;
    const auto seconds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        timespec cpu0{};
        timespec cpu1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
        const auto wall0 = std::chrono::steady_clock::now();
        feed.start();
        loop.exec();
        feed.stop();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall0;
        const double cpu = static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) +
                           static_cast<double>(cpu1.tv_nsec - cpu0.tv_nsec) * 1e-9;
        state.counters["cpu_percent"] = 100.0 * cpu / wall.count();
    }
}
BENCHMARK(BM_RunCpuShare)->Args({5, 1})->Args({5, 0})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
