#include "sweep/TraceStore.h"
#include "ui/chart/SpectrumChart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The chart of every frame bench: 1000 x 600, 100 to 400 MHz, 0 to -120 dB, with a title.
void ShowOnChart(QV::SpectrumChart &chart, const QV::TraceStore &store)
{
    chart.resize(1000, 600);
    chart.setTraceStore(&store);
    chart.setXRange(100.0, 400.0, false);
    chart.setYRange(0.0, -120.0);
    chart.setTitle(QStringLiteral("Center 250MHz Span 300MHz"));
}

// The chain a pre-compliance bench draws through: dBuV, a 10 dB attenuator, an antenna table.
void DrawThroughChain(QV::SpectrumChart &chart)
{
    QV::LevelShift shift;
    shift.applies = true;
    shift.chain.setUnit(QV::LevelUnit::dBuV);
    shift.chain.setOffsetDb(10);
    shift.chain.addTable(
        QV::CorrectionTable(QStringLiteral("antenna.csv"), {{100, 8}, {250, 12}, {400, 17}}));
    chart.setLevelShifts(shift, shift, QStringLiteral("dBuV"));
    chart.setYRange(110.0, -10.0);
}

// One chart frame: copy a changed trace of range(0) points into the plot, replot and paint it into
// an offscreen raster of 1000 x 600 pixels. With four peak markers on the trace (as a sweep's end
// leaves them, markers moving with the levels) unless withMarkers is false: then only the traces'
// layer is redrawn, as during a sweep. range(1) shows the stored trace too.
void chartFrames(benchmark::State &state, bool withMarkers, bool chain = false)
{
    const int points = static_cast<int>(state.range(0));
    QV::TraceStore store;
    store.SetPoints(points, 100'000'000, 400'000'000, false);
    store.Storage.visible = state.range(1) != 0;
    QV::SpectrumChart chart;
    ShowOnChart(chart, store);
    if (chain)
        DrawThroughChain(chart);
    for (int k = 0; k < (withMarkers ? 4 : 0); ++k) {
        QV::TracePoint &p = store.Measurement.points[static_cast<std::size_t>(points / 5 * (k + 1))];
        p.markerStyle = QV::MarkerStyle::Cross;
        p.markerSize = 8;
        p.label = QStringLiteral("%1MHz : -20.00dB").arg(p.x);
    }
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    unsigned seed = 1;
    for (auto _ : state) {
        // The new levels are the sweep's work, not the frame's.
        state.PauseTiming();
        for (QV::TracePoint &p : store.Measurement.points) {
            seed = seed * 1103515245u + 12345u;
            p.y = -60.0 - static_cast<double>((seed >> 16) % 4000) / 100.0;
        }
        store.touch();
        state.ResumeTiming();
        chart.refresh();
        QPainter painter(&image);
        chart.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * points);
}
// A frame of a paced run: 300 points, 66 new readings since the last frame (a 2,000 readings/s
// analyzer between two 33 ms hand-overs), no markers; what changed is a fifth of the plot's columns.
// range(0) != 0 draws through the chain.
void BM_ChartPacedFrame(benchmark::State &state)
{
    constexpr int kPoints = 300;
    constexpr int kNew = 66;
    QV::TraceStore store;
    store.SetPoints(kPoints, 100'000'000, 400'000'000, false);
    QV::SpectrumChart chart;
    ShowOnChart(chart, store);
    if (state.range(0) != 0)
        DrawThroughChain(chart);
    chart.refresh();
    const QV::AccumulationContext context{100'000'000, 400'000'000};
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < kNew; ++k) {
            if (store.measurement > kPoints)
                store.measurement = 1;
            seed = seed * 1103515245u + 12345u;
            store.AddPoint(-60.0 - static_cast<double>((seed >> 16) % 4000) / 100.0, context);
        }
        state.ResumeTiming();
        chart.refresh();
        QPainter painter(&image);
        chart.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_ChartFrame(benchmark::State &state)
{
    chartFrames(state, true);
}

// The same frame with every trace drawn through the chain.
void BM_ChartFrameChain(benchmark::State &state)
{
    chartFrames(state, true, true);
}

// A sweep's end as the window delivers it: the peak search relabels the markers (a store change
// without new levels), the manual markers are given again unchanged and the annotation shows the
// new sweep time; then the frame is painted as in chartFrames.
void BM_ChartSweepEnd(benchmark::State &state)
{
    const int points = static_cast<int>(state.range(0));
    QV::TraceStore store;
    store.SetPoints(points, 100'000'000, 400'000'000, false);
    QV::SpectrumChart chart;
    ShowOnChart(chart, store);
    const QV::PlacedMarker m1{250.0, -40.0, QStringLiteral("M1 250MHz -40.00dB")};
    for (int k = 0; k < 4; ++k) {
        QV::TracePoint &p = store.Measurement.points[static_cast<std::size_t>(points / 5 * (k + 1))];
        p.markerStyle = QV::MarkerStyle::Cross;
        p.markerSize = 8;
    }
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    int sweep = 0;
    for (auto _ : state) {
        ++sweep;
        for (int k = 0; k < 4; ++k) {
            QV::TracePoint &p = store.Measurement.points[static_cast<std::size_t>(points / 5 * (k + 1))];
            p.label = QStringLiteral("%1MHz : -%2.00dB").arg(p.x).arg(20 + sweep % 7);
        }
        store.touch();
        chart.setManualMarkers(m1, std::nullopt);
        chart.setAnnotation(QStringLiteral("RBW auto  Att auto  %1 pts  %2 s").arg(points).arg(sweep % 90));
        chart.refresh();
        QPainter painter(&image);
        chart.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The full-redraw path the chart had before its column envelopes, in the same run for the ratio:
// every point copied into a plain QCustomPlot graph and the whole plot replotted and painted.
void BM_ChartFrameFullRedraw(benchmark::State &state)
{
    const int points = static_cast<int>(state.range(0));
    QCustomPlot plot;
    plot.resize(1000, 600);
    plot.xAxis->setRange(100.0, 400.0);
    plot.yAxis->setRange(-120.0, 0.0);
    QCPGraph *graph = plot.addGraph();
    graph->setAdaptiveSampling(true);
    QVector<double> x(points);
    QVector<double> y(points);
    for (int i = 0; i < points; ++i)
        x[i] = 100.0 + 300.0 * i / std::max(1, points - 1);
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        for (double &level : y) {
            seed = seed * 1103515245u + 12345u;
            level = -60.0 - static_cast<double>((seed >> 16) % 4000) / 100.0;
        }
        state.ResumeTiming();
        graph->setData(x, y, true);
        plot.replot(QCustomPlot::rpImmediateRefresh);
        QPainter painter(&image);
        plot.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * points);
}
void BM_ChartFrameTracesOnly(benchmark::State &state)
{
    chartFrames(state, false);
}

// Every row; with a fixed iteration count (RODEDU_BENCH_ITERATIONS) each runs exactly that often,
// once, so an instruction count under callgrind compares across builds.
void Fixed(benchmark::internal::Benchmark *row, int iterations)
{
    if (iterations > 0)
        row->Iterations(iterations)->Repetitions(1);
}

void RegisterRows(int iterations)
{
    struct Row {
        const char *name;
        void (*run)(benchmark::State &);
        std::vector<std::vector<std::int64_t>> args;
    };
    const Row rows[] = {
        {"BM_ChartPacedFrame", BM_ChartPacedFrame, {{0}, {1}}},
        {"BM_ChartFrame", BM_ChartFrame, {{100000, 0}, {100000, 1}, {300, 0}}},
        {"BM_ChartFrameChain", BM_ChartFrameChain, {{100000, 0}, {100000, 1}}},
        {"BM_ChartSweepEnd", BM_ChartSweepEnd, {{100000}, {300}}},
        {"BM_ChartFrameTracesOnly", BM_ChartFrameTracesOnly, {{100000, 0}, {100000, 1}}},
        {"BM_ChartFrameFullRedraw", BM_ChartFrameFullRedraw, {{100000}}},
    };
    for (const Row &row : rows) {
        benchmark::internal::Benchmark *b = benchmark::RegisterBenchmark(row.name, row.run);
        for (const std::vector<std::int64_t> &args : row.args)
            b->Args(args);
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
        Fixed(b, iterations);
    }
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterRows(qEnvironmentVariableIntValue("RODEDU_BENCH_ITERATIONS"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
