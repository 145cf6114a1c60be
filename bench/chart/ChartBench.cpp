#include "sweep/TraceStore.h"
#include "ui/ColumnEnvelope.h"
#include "ui/SpectrumChart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <qcustomplot.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 600;
// Readings that arrive between two frames at 2,000 readings/s and 60 frames/s.
constexpr int kReadingsPerFrame = 34;

double NextLevel(unsigned &seed)
{
    seed = seed * 1103515245u + 12345u;
    return -60.0 - static_cast<double>((seed >> 16) % 4000) / 100.0;
}

void MarkFourPeaks(QV::TraceStore &store)
{
    const int points = store.size();
    for (int k = 0; k < 4; ++k) {
        QV::TracePoint &p = store.Measurement.points[static_cast<std::size_t>(points / 5 * (k + 1))];
        p.markerStyle = QV::MarkerStyle::Cross;
        p.markerSize = 8;
        p.label = QStringLiteral("%1MHz : -20.00dB").arg(p.x);
    }
}

void Paint(QWidget &widget, QImage &image)
{
    QPainter painter(&image);
    widget.render(&painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
}

// A chart as the window sets it up, over a store of `points` points with four peak markers.
struct ChartSetup {
    explicit ChartSetup(int points, bool storage)
    {
        store.SetPoints(points, 100'000'000, 400'000'000, false);
        store.Storage.visible = storage;
        store.touchStorage();
        MarkFourPeaks(store);
        store.touch();
        chart.resize(kWidth, kHeight);
        chart.setTraceStore(&store);
        chart.setXRange(100.0, 400.0, false);
        chart.setYRange(0.0, -120.0);
        chart.setTitle(QStringLiteral("Center 250MHz Span 300MHz"));
        chart.refresh();
    }
    QV::TraceStore store;
    QV::SpectrumChart chart;
};

// One frame during a run: the readings since the last frame arrive through AddPoint (the sweep's
// work, not timed), then the chart draws and is painted into an offscreen 1000 x 600 raster.
void BM_ChartFrame(benchmark::State &state)
{
    ChartSetup s(static_cast<int>(state.range(0)), state.range(1) != 0);
    QV::AccumulationContext ctx;
    ctx.minFreq = 100'000'000;
    ctx.maxFreq = 400'000'000;
    s.store.measurement = 0;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < kReadingsPerFrame; ++k) {
            if (s.store.measurement >= s.store.size())
                s.store.measurement = 0;
            s.store.AddPoint(NextLevel(seed), ctx);
        }
        state.ResumeTiming();
        s.chart.refresh();
        Paint(s.chart, image);
    }
}
BENCHMARK(BM_ChartFrame)
    ->ArgNames({"points", "stored"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({300, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One frame after every point changed (a load, a new search, a whole new trace): each envelope is
// binned again from all points.
void BM_ChartFrameAllPointsChanged(benchmark::State &state)
{
    ChartSetup s(static_cast<int>(state.range(0)), state.range(1) != 0);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        for (QV::TracePoint &p : s.store.Measurement.points)
            p.y = NextLevel(seed);
        s.store.touch();
        state.ResumeTiming();
        s.chart.refresh();
        Paint(s.chart, image);
    }
}
BENCHMARK(BM_ChartFrameAllPointsChanged)
    ->ArgNames({"points", "stored"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The frame after a peak search: new marker labels, levels as they were.
void BM_ChartFrameNewMarkers(benchmark::State &state)
{
    ChartSetup s(static_cast<int>(state.range(0)), false);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (QV::TracePoint &p : s.store.Measurement.points) {
            if (p.markerStyle == QV::MarkerStyle::Cross)
                p.label = QStringLiteral("%1MHz : -%2.00dB").arg(p.x).arg(round % 90);
        }
        ++round;
        s.store.touch();
        state.ResumeTiming();
        s.chart.refresh();
        Paint(s.chart, image);
    }
}
BENCHMARK(BM_ChartFrameNewMarkers)
    ->ArgName("points")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The frame as drawn before the envelope, for the ratio: every point copied into QCustomPlot's own
// graphs (adaptive sampling on), a full replot of every layer, painted the same way.
void BM_FullReplotFrame(benchmark::State &state)
{
    const int points = static_cast<int>(state.range(0));
    QV::TraceStore store;
    store.SetPoints(points, 100'000'000, 400'000'000, false);
    MarkFourPeaks(store);
    QCustomPlot plot;
    plot.resize(kWidth, kHeight);
    plot.xAxis->setRange(100.0, 400.0);
    plot.yAxis->setRange(-120.0, 0.0);
    QCPGraph *live = plot.addGraph();
    QCPGraph *stored = plot.addGraph();
    QCPGraph *markers = plot.addGraph();
    for (QCPGraph *g : {live, stored}) {
        g->setAdaptiveSampling(true);
        g->setAntialiased(false);
    }
    stored->setVisible(state.range(1) != 0);
    markers->setLineStyle(QCPGraph::lsNone);
    markers->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCross, 8));
    auto *title = new QCPItemText(&plot);
    title->setText(QStringLiteral("Center 250MHz Span 300MHz"));
    title->position->setType(QCPItemPosition::ptViewportRatio);
    title->position->setCoords(0.5, 0.0);
    const auto copy = [](QCPGraph *g, const std::vector<QV::TracePoint> &from) {
        QVector<QCPGraphData> data(static_cast<qsizetype>(from.size()));
        for (std::size_t i = 0; i < from.size(); ++i)
            data[static_cast<qsizetype>(i)] = QCPGraphData(from[i].x, from[i].y);
        g->data()->set(data, true);
    };
    copy(live, store.Measurement.points);
    copy(stored, store.Storage.points);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        for (QV::TracePoint &p : store.Measurement.points)
            p.y = NextLevel(seed);
        state.ResumeTiming();
        // In place, as the chart did, so the frame allocates no container.
        auto it = live->data()->begin();
        for (const QV::TracePoint &p : store.Measurement.points) {
            it->value = p.y;
            ++it;
        }
        plot.replot();
        Paint(plot, image);
    }
}
BENCHMARK(BM_FullReplotFrame)
    ->ArgNames({"points", "stored"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({300, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The envelope alone: binning every point anew, and the readings of one frame.
void BM_EnvelopeRebuild(benchmark::State &state)
{
    const int points = static_cast<int>(state.range(0));
    std::vector<double> x(static_cast<std::size_t>(points));
    std::vector<double> y(x.size());
    unsigned seed = 1;
    for (int i = 0; i < points; ++i) {
        x[static_cast<std::size_t>(i)] = 100.0 + 300.0 * i / points;
        y[static_cast<std::size_t>(i)] = NextLevel(seed);
    }
    QV::ColumnEnvelope envelope;
    for (auto _ : state) {
        envelope.rebuild({100.0, 400.0, false, 990}, x, y);
        benchmark::DoNotOptimize(envelope.column(500).highLevel);
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_EnvelopeRebuild)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_EnvelopeUpdate(benchmark::State &state)
{
    const int points = static_cast<int>(state.range(0));
    std::vector<double> x(static_cast<std::size_t>(points));
    std::vector<double> y(x.size());
    unsigned seed = 1;
    for (int i = 0; i < points; ++i) {
        x[static_cast<std::size_t>(i)] = 100.0 + 300.0 * i / points;
        y[static_cast<std::size_t>(i)] = NextLevel(seed);
    }
    QV::ColumnEnvelope envelope;
    envelope.rebuild({100.0, 400.0, false, 990}, x, y);
    int at = 0;
    for (auto _ : state) {
        if (at + kReadingsPerFrame > points)
            at = 0;
        for (int k = at; k < at + kReadingsPerFrame; ++k)
            y[static_cast<std::size_t>(k)] = NextLevel(seed);
        envelope.update(x, y, at, at + kReadingsPerFrame);
        at += kReadingsPerFrame;
        benchmark::DoNotOptimize(envelope.column(500).highLevel);
    }
}
BENCHMARK(BM_EnvelopeUpdate)->Arg(300)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// What an idle chart costs: a change notification with nothing changed draws nothing.
void BM_ChartIdleNotification(benchmark::State &state)
{
    ChartSetup s(100000, true);
    for (auto _ : state)
        s.chart.refresh();
}
BENCHMARK(BM_ChartIdleNotification)->Unit(benchmark::kMicrosecond);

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
