/*
 * Drives a SpectrumChart from a TraceStore and checks the outcome as state (vertices, graph data,
 * text items, signals) and as pixels of the grabbed widget. The fixture's build() fills the store,
 * gives the chart a pointer to it and draws a first frame. Tests then change the store, announce
 * the change with touch(), touchStorage() or new readings, and call refresh(), which draws at
 * once. Since the chart reads through the pointer, nothing has to be handed over again. The last
 * suite compares a partly redrawn chart pixel by pixel with one drawn from scratch.
 */
#include "ui/chart/SpectrumChart.h"
#include "sweep/TraceStore.h"
#include "ui/chart/TraceLine.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Trace = QV::SpectrumChart::Trace;

// Passed to SetPoints as its number source. A constant makes the start trace flat, so exact vertex
// and pixel checks give the same result in every run.
int FixedRandom()
{
    return 16384; // every start level is -50 dB
}

// Has to equal the live trace's pen colour exactly: pixels are compared with ==, so a blended
// shade does not count as trace.
const QColor kMeasurementColor(0, 128, 0);

// A 1000 x 600 chart over a store of `points` points spread over 100 .. 200 MHz.
class ChartFixture : public ::testing::Test {
protected:
    // May be called again on the same chart, as the title and pointer tests do with another size
    // or point count. It ends with a drawn frame, so what a test sees afterwards comes from its
    // own changes.
    void build(int points, QSize size = QSize(1000, 600))
    {
        store.SetPoints(points, 100'000'000, 200'000'000, false, &FixedRandom);
        chart.resize(size);
        chart.setTraceStore(&store);
        chart.setXRange(100.0, 200.0, false);
        chart.setYRange(0.0, -120.0);
        chart.refresh();
    }
    // Edits the store only and announces nothing: callers follow it with touch() before they
    // refresh.
    void mark(int index, const QString &label)
    {
        QV::TracePoint &p = store.Measurement.points[static_cast<std::size_t>(index)];
        p.label = label;
        p.markerStyle = QV::MarkerStyle::Cross;
        p.markerSize = 8;
    }
    // Readings from point `from` on, as a sweep delivers them.
    void readings(int from, const std::vector<double> &levels)
    {
        // The store's write position. AddPoint moves it on by one, so the levels land in from,
        // from + 1 and so on.
        store.measurement = from;
        QV::AccumulationContext ctx;
        ctx.minFreq = 100'000'000;
        ctx.maxFreq = 200'000'000;
        for (double level : levels)
            store.AddPoint(level, ctx);
    }
    const QVector<QPointF> &vertices(Trace t) { return chart.traceLine(t)->vertices(); }
    // The two marker graphs are found by the order in which the chart adds its graphs; a graph
    // added ahead of them would shift both indexes.
    QCPGraph *markerGraph() { return chart.graph(0); }
    QCPGraph *manualGraph() { return chart.graph(1); }
    // Skips hidden items, so a null result means that the text is not shown, whether its item is
    // gone or merely invisible. Tests rely on this to check that a label has disappeared.
    QCPItemText *textItem(const QString &text)
    {
        for (int i = 0; i < chart.itemCount(); ++i) {
            auto *item = qobject_cast<QCPItemText *>(chart.item(i));
            if (item != nullptr && item->visible() && item->text() == text)
                return item;
        }
        return nullptr;
    }
    // The label's box lies inside the plot.
    void expectInsidePlot(const QString &text)
    {
        QCPItemText *item = textItem(text);
        // A fatal failure here leaves only this helper; the calling test goes on with its next
        // label.
        ASSERT_NE(item, nullptr) << text.toStdString();
        const QRectF plot = chart.axisRect()->rect();
        const QRectF box(item->topLeft->pixelPosition(), item->bottomRight->pixelPosition());
        // A pixel of slack for the text box's rounding.
        EXPECT_GE(box.left(), plot.left() - 1) << text.toStdString();
        EXPECT_LE(box.right(), plot.right() + 2) << text.toStdString();
        EXPECT_GE(box.top(), plot.top() - 1) << text.toStdString();
        EXPECT_LE(box.bottom(), plot.bottom() + 2) << text.toStdString();
    }

    // Declared before the chart so that it is destroyed after it: the chart holds a pointer to the
    // store for its whole life.
    QV::TraceStore store;
    QV::SpectrumChart chart;
};

TEST_F(ChartFixture, DrawsAHundredThousandPointsThroughAFewVerticesPerColumn)
{
    build(100000);
    const int columns = chart.axisRect()->width();
    // A column needs at most its lowest and its highest point, and one more point on each side
    // carries the line out of the plot. The trace is flat at this stage, so a column may get by
    // with one vertex, which gives the lower bound below.
    EXPECT_LE(vertices(Trace::Measurement).size(), 2 * columns + 2);
    EXPECT_GE(vertices(Trace::Measurement).size(), columns);

    // The levels cycle through 0 to -96, 97 different values, so thinning that lost a column's
    // extremes would show in the two checks below. Writing to the points directly bypasses
    // AddPoint, hence the touch() after the loop.
    for (int i = 0; i < store.size(); ++i)
        store.Measurement.points[static_cast<std::size_t>(i)].y = -(i % 97);
    store.touch();
    chart.refresh();
    double low = 0.0;
    double high = -1000.0;
    for (const QPointF &v : vertices(Trace::Measurement)) {
        low = std::min(low, v.y());
        high = std::max(high, v.y());
    }
    EXPECT_EQ(low, -96.0);
    EXPECT_EQ(high, 0.0);

    // The same count over another range moves every point: beyond the axis' end only the point
    // next to the plot is drawn.
    store.SetPoints(100000, 150'000'000, 250'000'000, false, &FixedRandom);
    chart.refresh();
    // The axis still ends at 200 while the trace now runs on to 250, so half of its points lie
    // beyond the plot. The one that is kept gives the last segment an end to run to.
    const auto beyond =
        std::count_if(vertices(Trace::Measurement).begin(), vertices(Trace::Measurement).end(),
                      [](const QPointF &v) { return v.x() >= 200.0; });
    EXPECT_EQ(beyond, 1);
    EXPECT_LE(vertices(Trace::Measurement).size(), 2 * columns + 2);

    // A narrower plot bins again, into fewer columns.
    chart.resize(500, 600);
    chart.refresh();
    EXPECT_LE(vertices(Trace::Measurement).size(), 2 * chart.axisRect()->width() + 2);

    // Fewer points than columns: every point is a vertex, in order.
    store.SetPoints(300, 100'000'000, 200'000'000, false, &FixedRandom);
    chart.refresh();
    ASSERT_EQ(vertices(Trace::Measurement).size(), 300);
    EXPECT_DOUBLE_EQ(vertices(Trace::Measurement)[299].x(), store.Measurement.points[299].x);
    // Storage is hidden after SetPoints, so it has to be switched on, and announced separately
    // from the live trace, before its line gets vertices.
    store.Storage.visible = true;
    store.touchStorage();
    chart.refresh();
    EXPECT_EQ(vertices(Trace::Storage).size(), 300);
}

struct CarrierCase {
    const char *name;
    int points;
    bool logarithmic;
};

// ChartFixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CarrierPixels : public ChartFixture, public ::testing::WithParamInterface<CarrierCase> {};

// The frame as painted from the paint buffers: a one-point carrier among many points reaches the
// pixel row of its level in its own column.
TEST_P(CarrierPixels, CarrierColumnReachesItsLevel)
{
    const CarrierCase c = GetParam();
    build(c.points, QSize(400, 300));
    chart.setXRange(100.0, 200.0, c.logarithmic);
    chart.setYRange(0.0, -120.0);
    for (QV::TracePoint &p : store.Measurement.points)
        p.y = -100.0;
    // Index 70003 of 100000 or 108 of 150: far enough from both ends that the columns 20 to either
    // side, checked below, are still in the plot.
    const int carrier = c.points * 7 / 10 + 3;
    store.Measurement.points[static_cast<std::size_t>(carrier)].y = -20.0;
    store.touch();
    chart.refresh();

    const QImage image = chart.grab().toImage();
    // A pixel column covers the positions from x up to x + 1, hence floor. Rows are rounded to the
    // nearest instead, and the check accepts a row or a column to either side, since a thin line
    // can fall on either neighbour.
    const auto column =
        static_cast<int>(std::floor(chart.xAxis->coordToPixel(store.Measurement.points[carrier].x)));
    const auto levelRow = static_cast<int>(std::lround(chart.yAxis->coordToPixel(-20.0)));
    const auto floorRow = static_cast<int>(std::lround(chart.yAxis->coordToPixel(-100.0)));
    const auto green = [&](int x, int y) { return image.pixelColor(x, y) == kMeasurementColor; };
    bool reached = false;
    for (int x = column - 1; x <= column + 1; ++x)
        reached = reached || green(x, levelRow) || green(x, levelRow - 1) || green(x, levelRow + 1);
    EXPECT_TRUE(reached) << "column " << column << " row " << levelRow;
    // Nothing above the carrier's level, and the floor is drawn on both sides.
    for (int y = chart.axisRect()->top(); y < levelRow - 2; ++y)
        ASSERT_FALSE(green(column, y)) << "row " << y;
    // In the sparse case neighbouring points are only a few pixels apart, so 20 columns away the
    // line is past the carrier's slopes and back on the floor.
    EXPECT_TRUE(green(column - 20, floorRow) || green(column - 20, floorRow - 1));
    EXPECT_TRUE(green(column + 20, floorRow) || green(column + 20, floorRow - 1));

    // A picture at twice the size is drawn as a plain line, and the carrier is in it too.
    const QImage twice = chart.toPixmap(400, 300, 2.0).toImage();
    bool reachedTwice = false;
    for (int x = 2 * column - 2; x <= 2 * column + 3; ++x) {
        for (int y = 2 * levelRow - 2; y <= 2 * levelRow + 3; ++y)
            reachedTwice = reachedTwice || twice.pixelColor(x, y) == kMeasurementColor;
    }
    EXPECT_TRUE(reachedTwice);
}

INSTANTIATE_TEST_SUITE_P(Traces, CarrierPixels,
                         ::testing::Values(CarrierCase{"Dense", 100000, false},
                                           CarrierCase{"Sparse", 150, false},
                                           CarrierCase{"DenseLogarithmic", 20000, true}),
                         [](const ::testing::TestParamInfo<CarrierCase> &param) {
                             return std::string(param.param.name);
                         });

// A limit line is drawn at its level in its colour and named in the legend; the failing points of
// the trace in the fail colour; the verdict stands at the top of the plot until a test passes.
TEST_F(ChartFixture, LimitLineLiesAtItsLevelWithFailuresAndVerdict)
{
    build(300);
    const QColor lineColor(0, 0, 255);
    QV::ChartLimits limits;
    // The x of 150 occurs twice, with -30 and then -60, which makes the limit a vertical step. The
    // checks below therefore find it at -30 for 130 MHz and at -60 for 170 MHz, and not the other
    // way round.
    limits.lines.push_back(
        {QStringLiteral("mask"), lineColor, {120.0, 150.0, 150.0, 180.0}, {-30.0, -30.0, -60.0, -60.0}});
    // The trace is flat at -50, so the failing point lies right on it, and its pixel shows the
    // fail colour only if it is painted over the trace.
    limits.failX = {160.0};
    limits.failY = {-50.0};
    limits.verdict = QStringLiteral("FAIL -10.0 dB at 160.00 MHz");
    limits.failed = true;
    chart.setLimits(limits);
    chart.refresh();

    const QImage image = chart.grab().toImage();
    // Accepts the colour one row above or below the computed row, because rounding can put a thin
    // horizontal line on either.
    const auto isLine = [&](double mhz, double level) {
        const int x = static_cast<int>(std::floor(chart.xAxis->coordToPixel(mhz)));
        const int y = static_cast<int>(std::lround(chart.yAxis->coordToPixel(level)));
        for (int dy = -1; dy <= 1; ++dy) {
            if (image.pixelColor(x, y + dy) == lineColor)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(isLine(130.0, -30.0));
    EXPECT_TRUE(isLine(170.0, -60.0));
    EXPECT_FALSE(isLine(130.0, -60.0));
    EXPECT_FALSE(isLine(170.0, -30.0));
    EXPECT_FALSE(isLine(110.0, -30.0)) << "nothing outside the line's range";
    const QPoint fail(static_cast<int>(std::lround(chart.xAxis->coordToPixel(160.0))),
                      static_cast<int>(std::lround(chart.yAxis->coordToPixel(-50.0))));
    EXPECT_EQ(image.pixelColor(fail).red(), 220) << "the failing point in the fail colour";
    EXPECT_EQ(image.pixelColor(fail).green(), 0);

    QCPItemText *verdict = textItem(QStringLiteral("FAIL -10.0 dB at 160.00 MHz"));
    ASSERT_NE(verdict, nullptr);
    EXPECT_LT(verdict->bottomRight->pixelPosition().y(), chart.axisRect()->top() + 40);
    expectInsidePlot(verdict->text());
    ASSERT_NE(chart.limitGraph(0), nullptr);
    EXPECT_EQ(chart.limitGraph(0)->name(), QStringLiteral("mask"));
    EXPECT_TRUE(chart.legend->visible());
    EXPECT_TRUE(chart.legend->hasItemWithPlottable(chart.limitGraph(0)));

    // Empty limits take away the graph, the verdict and the legend entry. That entry was the only
    // one, so the legend is hidden as well.
    chart.setLimits({});
    chart.refresh();
    EXPECT_EQ(chart.limitGraph(0), nullptr);
    EXPECT_EQ(chart.limitVerdict(), QString());
    EXPECT_FALSE(chart.legend->visible());
    EXPECT_FALSE(chart.grab().toImage().pixelColor(fail).red() == 220 &&
                 chart.grab().toImage().pixelColor(fail).green() == 0);
}

// Few points over many columns: each segment crosses dozens of columns and must reach all of
// them, inside the rows between its ends, whichever way the columns' runs are written.
TEST_F(ChartFixture, SparseTraceIsAnUnbrokenLineBetweenItsPoints)
{
    build(10, QSize(600, 400));
    // Steep rises, steep falls and two level stretches (-30 to -30 and -50 to -50), so that
    // segments in each direction are drawn.
    const std::vector<double> levels{-20, -100, -95, -30, -30, -60, -110, -10, -50, -50};
    readings(0, levels);
    chart.refresh();
    const QImage image = chart.grab().toImage();
    const QRect plot = chart.axisRect()->rect();
    for (int k = 1; k < 10; ++k) {
        const auto &a = store.Measurement.points[static_cast<std::size_t>(k - 1)];
        const auto &b = store.Measurement.points[static_cast<std::size_t>(k)];
        const int from = static_cast<int>(std::floor(chart.xAxis->coordToPixel(a.x)));
        const int to = static_cast<int>(std::floor(chart.xAxis->coordToPixel(b.x)));
        const double rowA = chart.yAxis->coordToPixel(a.y);
        const double rowB = chart.yAxis->coordToPixel(b.y);
        // Rows grow downwards, so the smaller row belongs to the higher level. One row is added at
        // both ends for the line's width and rounding.
        const int top = static_cast<int>(std::floor(std::min(rowA, rowB))) - 1;
        const int bottom = static_cast<int>(std::floor(std::max(rowA, rowB))) + 1;
        for (int x = std::max(from, plot.left() + 1); x <= to; ++x) {
            int inside = 0;
            int outside = 0;
            for (int y = plot.top(); y < plot.bottom(); ++y) {
                // The conditional picks which of the two counters is incremented: trace pixels
                // within the segment's rows, or trace pixels elsewhere in the column.
                if (image.pixelColor(x, y) == kMeasurementColor)
                    ++(y >= top && y <= bottom ? inside : outside);
            }
            ASSERT_GT(inside, 0) << "segment " << k << " column " << x;
            // The end columns are shared with the neighbouring segments.
            if (x > from && x < to) {
                ASSERT_EQ(outside, 0) << "segment " << k << " column " << x;
            }
        }
    }
}

TEST_F(ChartFixture, FramesAreArmedByAChangeNotByPolling)
{
    build(300);
    // The setters in build() changed the chart just before, but its refresh() has drawn those
    // changes and leaves no frame waiting.
    EXPECT_FALSE(chart.framePending()) << "an idle chart has nothing to wake up for";
    QSignalSpy frames(&chart, &QV::SpectrumChart::frameDrawn);

    // A new revision alone is not seen: only the change notification arms a frame.
    readings(10, {-42.0});
    // Five intervals are ample for a polling chart to notice the new reading, so the count of 0
    // shows that nothing is watching the store.
    QTest::qWait(5 * QV::SpectrumChart::kRefreshIntervalMs);
    EXPECT_EQ(frames.count(), 0);
    EXPECT_NE(vertices(Trace::Measurement)[10].y(), -42.0);

    // Many notifications before the frame make one frame.
    for (int k = 0; k < 50; ++k) {
        // Writes the points 11 to 60, one for each notification; point 60, checked at the end, is
        // the last of them.
        readings(11 + k, {-43.0});
        chart.traceChanged();
    }
    EXPECT_TRUE(chart.framePending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() > 0; }, 5000));
    // The first frame has come by now. The extra three intervals give a surplus second frame time
    // to show up before the count is checked.
    QTest::qWait(3 * QV::SpectrumChart::kRefreshIntervalMs);
    EXPECT_EQ(frames.count(), 1);
    EXPECT_FALSE(chart.framePending());
    // Point 10 was never announced, yet the frame armed by the later points draws it too: a frame
    // takes in what has changed since the last one, not just what the notifications were about.
    EXPECT_EQ(vertices(Trace::Measurement)[10].y(), -42.0);
    EXPECT_EQ(vertices(Trace::Measurement)[60].y(), -43.0);
}

TEST_F(ChartFixture, ReadingsRedrawOnlyTheTracesLayer)
{
    build(100000);
    // QCustomPlot emits beforeReplot for a full replot, not when a single layer is redrawn, so the
    // count tells the two kinds of frame apart.
    QSignalSpy fullReplots(&chart, &QCustomPlot::beforeReplot);
    const QImage before = chart.grab().toImage();

    // Points 70000 to 70499 cover 0.5 MHz, about five columns of the plot. Point 70200, looked up
    // below, lies inside that run and away from its edges.
    readings(70000, std::vector<double>(500, -10.0));
    chart.refresh();
    EXPECT_EQ(fullReplots.count(), 0);
    const QImage after = chart.grab().toImage();
    EXPECT_NE(before, after) << "the new readings are in the traces' buffer";
    const auto column =
        static_cast<int>(std::floor(chart.xAxis->coordToPixel(store.Measurement.points[70200].x)));
    const auto row = static_cast<int>(std::lround(chart.yAxis->coordToPixel(-10.0)));
    EXPECT_TRUE(after.pixelColor(column, row) == kMeasurementColor ||
                after.pixelColor(column, row - 1) == kMeasurementColor);

    // A new title is a change of the decorations: one full redraw.
    chart.setTitle(QStringLiteral("Center 150MHz"));
    chart.refresh();
    EXPECT_EQ(fullReplots.count(), 1);
}

// The frame as painted, after frames of every kind: the grid lies under the trace, a label's box
// and the legend over it, and nothing the static layers hold is lost by a frame of data alone.
TEST_F(ChartFixture, FrameKeepsGridUnderTracesAndLabelsOverThem)
{
    build(1000, QSize(600, 400));
    const QString peak = QStringLiteral("150MHz : -60.00dB");
    std::vector<double> levels(1000, -60.0);
    for (QV::TracePoint &p : store.Measurement.points)
        p.y = -60.0;
    mark(500, peak);
    store.touch();
    chart.refresh();
    // Past the marker the trace rises into its label's box.
    QCPItemText *label = textItem(peak);
    ASSERT_NE(label, nullptr);
    const QRectF box(label->topLeft->pixelPosition(), label->bottomRight->pixelPosition());
    // The level at the middle of the label's box. From point 501 on the trace runs at this level,
    // so it passes behind the box and comes out on its right, where check() looks for it.
    const double inBox = chart.yAxis->pixelToCoord(box.center().y());
    for (int i = 501; i < 1000; ++i)
        levels[static_cast<std::size_t>(i)] = inBox;
    readings(0, levels);
    std::vector<double> maxHold(1000, -110.0);
    chart.setHoldOverlays(&maxHold, nullptr);
    chart.setAnnotation(QStringLiteral("RBW auto  300 pts  0.15 s"));
    chart.refresh();
    // Created after the refresh so that the full redraw for the legend and the first annotation is
    // not counted.
    QSignalSpy fullReplots(&chart, &QCustomPlot::beforeReplot);

    const QColor gray(169, 169, 169);
    const QColor maxHoldColor(200, 0, 0);
    const int traceRow = static_cast<int>(std::floor(chart.yAxis->coordToPixel(-60.0)));
    const int boxRow = static_cast<int>(std::floor(chart.yAxis->coordToPixel(inBox)));
    const int holdRow = static_cast<int>(std::floor(chart.yAxis->coordToPixel(-110.0)));
    // Used after a full replot and again after frames of data. The box and the rows are worked out
    // once, which holds as long as neither the size nor the axes change in between.
    const auto check = [&](const char *after) {
        SCOPED_TRACE(after);
        const QImage image = chart.grab().toImage();
        ASSERT_GE(chart.xAxis->tickVector().size(), 3);
        const int grid =
            static_cast<int>(std::lround(chart.xAxis->coordToPixel(chart.xAxis->tickVector()[1])));
        // Every pixel is painted, the edges too: the bottom row lies beyond each layer's clip.
        for (const QPoint corner : {QPoint(0, 0), QPoint(599, 0), QPoint(0, 399), QPoint(599, 399)})
            EXPECT_EQ(image.pixelColor(corner), QColor(Qt::white)) << corner.x() << "," << corner.y();
        // Thirty rows above the trace the column holds nothing but the grid line. At the trace's
        // own row the same column must show the trace's colour instead.
        EXPECT_EQ(image.pixelColor(grid, traceRow - 30), gray) << "the grid is drawn";
        EXPECT_EQ(image.pixelColor(grid, traceRow), kMeasurementColor) << "the trace is over the grid";
        // The peak label's box covers the trace running through it, the legend the hold beneath it.
        ASSERT_TRUE(box.contains(box.left() + 3, boxRow));
        // The two samples belong together: the one just outside the box proves that the trace
        // really runs in this row, so its absence 3 pixels inside means it is covered. The legend
        // and the hold are checked the same way.
        EXPECT_NE(image.pixelColor(static_cast<int>(box.left()) + 3, boxRow), kMeasurementColor);
        EXPECT_EQ(image.pixelColor(static_cast<int>(box.right()) + 6, boxRow), kMeasurementColor);
        const QRect legend = chart.legend->outerRect();
        ASSERT_TRUE(chart.legend->visible());
        ASSERT_TRUE(legend.contains(legend.right() - 3, holdRow)) << "the hold runs under the legend";
        EXPECT_NE(image.pixelColor(legend.right() - 3, holdRow), maxHoldColor);
        EXPECT_EQ(image.pixelColor(legend.right() + 6, holdRow), maxHoldColor);
        // The annotation is written in its corner.
        const QRect plot = chart.axisRect()->rect();
        // The text is smoothed, so its exact colours are not predictable. Counting clearly
        // darkened pixels in the 60 x 14 corner is enough to tell text from white background.
        int dark = 0;
        for (int x = plot.right() - 60; x < plot.right(); ++x) {
            for (int y = plot.top(); y < plot.top() + 14; ++y)
                dark += image.pixelColor(x, y).lightness() < 200 ? 1 : 0;
        }
        EXPECT_GT(dark, 5);
    };
    check("a full replot");

    // A sweep's end: the same manual markers given again, a new sweep time in the annotation.
    const QV::PlacedMarker m1{130.0, -60.0, QStringLiteral("M1 130MHz -60dB")};
    chart.setManualMarkers(m1, std::nullopt);
    chart.refresh();
    // An equal marker must count as no change. Together with a new annotation and readings it
    // forms the usual end of a sweep, which must stay free of full replots.
    chart.setManualMarkers(m1, std::nullopt);
    chart.setAnnotation(QStringLiteral("RBW auto  300 pts  0.17 s"));
    // The same levels as before, so the rows and colours check() expects stay valid.
    readings(0, levels);
    chart.refresh();
    EXPECT_EQ(fullReplots.count(), 0) << "markers, annotation and readings are drawn on the data layer";
    EXPECT_NE(textItem(QStringLiteral("RBW auto  300 pts  0.17 s")), nullptr);
    check("frames of data");

    // Manual markers given again unchanged arm nothing; a moved one does.
    chart.setManualMarkers(m1, std::nullopt);
    EXPECT_FALSE(chart.framePending());
    chart.setManualMarkers(QV::PlacedMarker{131.0, -60.0, QStringLiteral("M1 131MHz -60dB")}, std::nullopt);
    EXPECT_TRUE(chart.framePending());
}

TEST_F(ChartFixture, StorageVisibilityFollowsTheStore)
{
    build(300);
    EXPECT_FALSE(chart.traceLine(Trace::Storage)->visible()) << "a rebuilt trace hides Storage";
    for (bool visible : {true, false, true}) {
        // What is stored meanwhile must be what shows.
        store.Storage.points[7].y = visible ? -33.0 : -44.0;
        // The flag is read by the chart only after touchStorage(), just like the level written
        // above it.
        store.Storage.visible = visible;
        store.touchStorage();
        chart.refresh();
        EXPECT_EQ(chart.traceLine(Trace::Storage)->visible(), visible);
        if (visible) {
            // The last pass must show -33 again and not the -44 that was stored while the line was
            // hidden. The vertices are looked at only while the line is shown.
            EXPECT_EQ(vertices(Trace::Storage)[7].y(), -33.0);
        }
    }
    // Storage is copied only when it changed: a live-only change keeps the drawn stored trace, a
    // stored change while shown is drawn at the next refresh.
    store.Measurement.points[7].y = -50.0;
    store.touch();
    chart.refresh();
    EXPECT_EQ(vertices(Trace::Storage)[7].y(), -33.0);
    store.Storage.points[7].y = -22.0;
    store.touchStorage();
    chart.refresh();
    EXPECT_EQ(vertices(Trace::Storage)[7].y(), -22.0);
    EXPECT_TRUE(chart.traceLine(Trace::Measurement)->visible());
}

TEST_F(ChartFixture, ALongTitleFitsANarrowChartAndTakesItsFullSizeBackWhenWide)
{
    const QString title = QStringLiteral("Center:95.00MHz Span:20.00MHz IIP3=+12.3dBm IMD=-45.6dBc "
                                         "Min:-98.7dB at 85.123MHz Max:-12.3dB to 88.053MHz");
    struct Case {
        int width;
        bool full;
    };
    // The third entry repeats the first, so a font size that shrank for 700 and stayed small would
    // fail there.
    const Case cases[] = {{1600, true}, {700, false}, {1600, true}};
    chart.show(); // a shown chart hears of its resizes at once
    for (const Case &c : cases) {
        build(100, QSize(c.width, 400));
        chart.setTitle(title);
        QCPItemText *item = nullptr;
        // Searches the items by text alone and not through textItem(), so a title that is hidden
        // would still be found and measured.
        for (int i = 0; i < chart.itemCount(); ++i) {
            auto *text = qobject_cast<QCPItemText *>(chart.item(i));
            if (text != nullptr && text->text() == title)
                item = text;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_LE(QFontMetrics(item->font()).horizontalAdvance(title), c.width) << c.width;
        // Compared as two truth values, so the narrow chart must also have left 10 points, not
        // just fit by chance.
        EXPECT_EQ(item->font().pointSizeF() == 10.0, c.full) << c.width;
    }
}

TEST_F(ChartFixture, ReportsTitleAndMarkerLabelsToAccessibility)
{
    build(1000);
    chart.setTitle(QStringLiteral("Center 150MHz Span 100MHz"));
    // Marked in reverse order on purpose: point 700 lies at 170 MHz and point 200 at 120 MHz, and
    // the labels must come out by position in the trace, not in the order they were set.
    mark(700, QStringLiteral("170MHz : -20.50dB"));
    mark(200, QStringLiteral("120MHz : -3.25dBc"));
    store.touch();
    // Before the frame is drawn the labels are already those of the store.
    EXPECT_EQ(chart.markerLabels(),
              (QStringList{QStringLiteral("120MHz : -3.25dBc"), QStringLiteral("170MHz : -20.50dB")}));
    chart.refresh();
    EXPECT_EQ(chart.title(), QStringLiteral("Center 150MHz Span 100MHz"));
    EXPECT_EQ(chart.accessibleName(), QStringLiteral("Center 150MHz Span 100MHz"));
    // In trace order, one per line.
    EXPECT_EQ(chart.accessibleDescription(), QStringLiteral("120MHz : -3.25dBc\n170MHz : -20.50dB"));
    EXPECT_EQ(markerGraph()->dataCount(), 2);

    // The next search removes a marker: its label leaves the description too.
    store.Measurement.points[200].markerStyle = QV::MarkerStyle::None;
    store.Measurement.points[200].label.clear();
    store.touch();
    chart.refresh();
    EXPECT_EQ(chart.accessibleDescription(), QStringLiteral("170MHz : -20.50dB"));
    EXPECT_EQ(markerGraph()->dataCount(), 1);
}

TEST_F(ChartFixture, MarkerFollowsItsPointAsReadingsArrive)
{
    build(300);
    mark(100, QStringLiteral("130MHz : -50.00dB"));
    store.touch();
    chart.refresh();
    QSignalSpy fullReplots(&chart, &QCustomPlot::beforeReplot);
    // Seven levels for the points 95 to 101. The marked point 100 gets the sixth, -65, which both
    // the marker and its label's position must take over.
    readings(95, {-60.0, -61.0, -62.0, -63.0, -64.0, -65.0, -66.0});
    chart.refresh();
    EXPECT_EQ(fullReplots.count(), 0) << "markers are drawn with the traces";
    ASSERT_EQ(markerGraph()->dataCount(), 1);
    EXPECT_EQ(markerGraph()->data()->at(0)->value, -65.0);
    // The label is looked up by its old text, since readings move a marker but do not rewrite what
    // its label says.
    EXPECT_EQ(textItem(QStringLiteral("130MHz : -50.00dB"))->position->value(), -65.0);
}

TEST_F(ChartFixture, MarkerLabelsStayInsideThePlot)
{
    build(300);
    chart.setYRange(0.0, -100.0);
    const QString rightEdge = QStringLiteral("199.667MHz : -0.20dB  a long label");
    const QString middle = QStringLiteral("150MHz : -50.00dB");
    mark(299, rightEdge);
    mark(150, middle);
    // With the top of the axis at 0 and the point at the right edge, the label has room neither
    // above nor to the right. The manual markers below try the bottom right and top left corners.
    store.Measurement.points[299].y = -0.2; // at the top as well
    store.touch();
    chart.setManualMarkers(QV::PlacedMarker{199.9, -99.5, QStringLiteral("M1 199.9MHz -99.5dB")},
                           QV::PlacedMarker{100.1, -0.1, QStringLiteral("M2 100.1MHz -0.1dB")});
    chart.refresh();
    for (const QString &label :
         {rightEdge, middle, QStringLiteral("M1 199.9MHz -99.5dB"), QStringLiteral("M2 100.1MHz -0.1dB")})
        expectInsidePlot(label);
    // A label with room keeps its usual place, above and to the right of its marker.
    EXPECT_EQ(textItem(middle)->positionAlignment(), Qt::AlignLeft | Qt::AlignBottom);
}

TEST_F(ChartFixture, ManualMarkersShowWhenGiven)
{
    build(300);
    chart.setManualMarkers(QV::PlacedMarker{150.0, -30.0, QStringLiteral("M1 150MHz -30dB")}, std::nullopt);
    chart.refresh();
    ASSERT_EQ(manualGraph()->dataCount(), 1);
    EXPECT_EQ(manualGraph()->data()->at(0)->key, 150.0);
    EXPECT_EQ(manualGraph()->data()->at(0)->value, -30.0);
    ASSERT_NE(textItem(QStringLiteral("M1 150MHz -30dB")), nullptr);
    // Manual markers must be told from the peak markers by colour.
    EXPECT_NE(manualGraph()->scatterStyle().pen().color(), markerGraph()->scatterStyle().pen().color());

    // A call replaces both markers. Passing none for the first removes M1, so the graph holds one
    // point again and not two.
    chart.setManualMarkers(std::nullopt, QV::PlacedMarker{120.0, -40.0, QStringLiteral("M2")});
    chart.refresh();
    EXPECT_EQ(manualGraph()->dataCount(), 1);
    EXPECT_EQ(textItem(QStringLiteral("M1 150MHz -30dB")), nullptr);
    EXPECT_NE(textItem(QStringLiteral("M2")), nullptr);
}

TEST_F(ChartFixture, HoldOverlaysAreLinesUnderTheLiveTraceWithALegend)
{
    build(100000);
    std::vector<double> maxHold(100000, -40.0);
    std::vector<double> minHold(100000, -90.0);
    maxHold[33333] = -5.0; // a one-point peak the line must keep
    // The chart is given the addresses of the vectors. A later change to maxHold is picked up
    // without another call here, so the vectors have to stay alive while they are shown.
    chart.setHoldOverlays(&maxHold, &minHold);
    chart.refresh();
    ASSERT_TRUE(chart.traceLine(Trace::MaxHold)->visible());
    ASSERT_TRUE(chart.traceLine(Trace::MinHold)->visible());
    const auto highest = [&](Trace t) {
        double h = -1000.0;
        for (const QPointF &v : vertices(t))
            h = std::max(h, v.y());
        return h;
    };
    EXPECT_EQ(highest(Trace::MaxHold), -5.0);
    EXPECT_EQ(highest(Trace::MinHold), -90.0);
    EXPECT_LE(vertices(Trace::MaxHold).size(), 2 * chart.axisRect()->width() + 2);
    EXPECT_TRUE(chart.legend->visible());
    EXPECT_EQ(chart.legend->itemCount(), 2);
    // Drawn under the live trace, which stays in sight where they meet.
    const auto order = [&](Trace t) {
        // A layer draws its children in list order, so a lower index lies further below. The cast
        // is needed because indexOf wants the non-const pointer type that the list holds.
        return chart.traceLine(t)->layer()->children().indexOf(
            const_cast<QV::TraceLine *>(chart.traceLine(t)));
    };
    EXPECT_LT(order(Trace::MaxHold), order(Trace::Measurement));
    EXPECT_LT(order(Trace::MinHold), order(Trace::Measurement));

    // Holds move where readings arrive.
    readings(50000, {-30.0, -30.0});
    // Changed in place at one of the two points just read. The chart looks at the holds again
    // where readings arrived, so the new peak replaces the old highest level of -5.
    maxHold[50001] = -1.0;
    chart.refresh();
    EXPECT_EQ(highest(Trace::MaxHold), -1.0);

    // Null takes one hold away and leaves the other, and the legend loses just that entry. With
    // both gone there is nothing left to name and it is hidden.
    chart.setHoldOverlays(nullptr, &minHold);
    chart.refresh();
    EXPECT_FALSE(chart.traceLine(Trace::MaxHold)->visible());
    EXPECT_EQ(chart.legend->itemCount(), 1);
    chart.setHoldOverlays(nullptr, nullptr);
    chart.refresh();
    EXPECT_FALSE(chart.legend->visible());
}

TEST_F(ChartFixture, AnnotationSitsInTheTopRightCornerAndAxesNameTheirUnits)
{
    build(300);
    chart.setTitle(QStringLiteral("Center 150MHz"));
    chart.setAnnotation(QStringLiteral("RBW auto  Att auto  300 pts  0.15 s"));
    chart.refresh();
    QCPItemText *note = textItem(QStringLiteral("RBW auto  Att auto  300 pts  0.15 s"));
    ASSERT_NE(note, nullptr);
    const QRect plot = chart.axisRect()->rect();
    // QRect::right() is the last pixel inside, one less than left plus width, so the plot's edge
    // is at right() + 1.
    EXPECT_NEAR(note->topRight->pixelPosition().x(), plot.right() + 1, 1.0);
    EXPECT_NEAR(note->topRight->pixelPosition().y(), plot.top(), 1.0);
    EXPECT_EQ(chart.title(), QStringLiteral("Center 150MHz"));
    EXPECT_EQ(chart.xAxis->label(), QStringLiteral("MHz"));
    EXPECT_EQ(chart.yAxis->label(), QStringLiteral("dB"));
    chart.setAnnotation(QString());
    chart.refresh();
    EXPECT_EQ(textItem(QStringLiteral("RBW auto  Att auto  300 pts  0.15 s")), nullptr);
}

struct RangeCase {
    double lower;
    double upper;
    bool logarithmic;
};

class PixelMapping : public ChartFixture, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PixelMapping, PixelToXInvertsTheAxis)
{
    build(300);
    const RangeCase c = GetParam();
    chart.setXRange(c.lower, c.upper, c.logarithmic);
    chart.refresh();
    const QRect area = chart.axisRect()->rect();
    const int left = area.left();
    const int right = area.left() + area.width(); // where the axis' upper end lies
    // Half a pixel's worth of x at the wide end of the axis, for rounding to whole pixels.
    const double tolerance = std::fabs(chart.pixelToX(right) - chart.pixelToX(right - 1)) / 2;
    EXPECT_NEAR(chart.pixelToX(left), c.lower, 1e-9);
    EXPECT_NEAR(chart.pixelToX(right), c.upper, 1e-9);
    // With an odd width no whole pixel would lie at the exact middle, and the 1e-9 check below
    // could not hold.
    ASSERT_EQ(area.width() % 2, 0);
    // Halfway along a logarithmic axis lies the geometric mean: for 0.03 to 300 that is 3, while
    // the arithmetic mean would be about 150.
    const double middle = c.logarithmic ? std::sqrt(c.lower * c.upper) : (c.lower + c.upper) / 2;
    EXPECT_NEAR(chart.pixelToX(left + area.width() / 2), middle, 1e-9);
    for (double x : {c.lower, middle, c.upper})
        EXPECT_NEAR(chart.pixelToX(chart.xToPixel(x)), x, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Ranges, PixelMapping,
                         ::testing::Values(RangeCase{100.0, 200.0, false}, RangeCase{-50.0, 250.0, false},
                                           RangeCase{0.0, 299.0, false}, RangeCase{0.03, 300.0, true},
                                           RangeCase{1.0, 1000.0, true}));

TEST_F(ChartFixture, PixelToXFollowsAResizeBeforeTheNextFrame)
{
    build(300);
    const int oldRight = chart.axisRect()->rect().left() + chart.axisRect()->rect().width();
    ASSERT_NEAR(chart.pixelToX(oldRight), 200.0, 1e-9);
    // The outer width drops from 990 to 495 while the margins stay, so the plot shrinks to less
    // than half. The pixel that meant 200 is now more than two plot widths from the left end,
    // which makes it more than 100 + 2 * 100 = 300.
    chart.resize(500, 600);
    // No frame has been drawn since: the mapping must still be the new one.
    EXPECT_GT(chart.pixelToX(oldRight), 300.0);
}

TEST_F(ChartFixture, PlotAreaLeavesTheTopStripToTheTitle)
{
    build(300);
    chart.setTitle(QStringLiteral("Scan"));
    chart.refresh();
    const QRect outer = chart.axisRect()->outerRect();
    EXPECT_EQ(outer.top(), 24); // 4 % of 600
    EXPECT_EQ(outer.left(), 0);
    EXPECT_EQ(outer.width(), 990); // 99 % of 1000
    // QRect::bottom() is the last row inside, so adding 1 gives the edge, which is the chart's
    // full height.
    EXPECT_EQ(outer.bottom() + 1, 600);
}

TEST_F(ChartFixture, ShiftMovesBothEndsAtOnce)
{
    build(300);
    // The shift is added to both ends, so the span stays 100.
    chart.shiftXRange(-12.5);
    EXPECT_DOUBLE_EQ(chart.xRange().lower, 87.5);
    EXPECT_DOUBLE_EQ(chart.xRange().upper, 187.5);
}

TEST_F(ChartFixture, FindsTheMeasurementPointUnderThePointer)
{
    // With 100 points each has several pixels to itself; with 100000 many share a column, and the
    // right one has to be picked by its level. Only this point is at -60, its neighbours are at
    // -50.
    for (int points : {100, 100000}) {
        build(points);
        const int index = points * 2 / 5;
        store.Measurement.points[static_cast<std::size_t>(index)].y = -60.0;
        store.touch();
        chart.refresh();
        const QPoint on(chart.xToPixel(store.Measurement.points[static_cast<std::size_t>(index)].x),
                        static_cast<int>(std::lround(chart.yAxis->coordToPixel(-60.0))));
        EXPECT_EQ(chart.measurementPointAt(on), index) << points;
        // Forty pixels below the point there is no trace, and the answer for no hit is -1.
        EXPECT_EQ(chart.measurementPointAt(on + QPoint(0, 40)), -1) << points;
    }
}

TEST(PointToolTip, ShowsGeneralFrequencyAndGroupedTwoDecimalLevel)
{
    // The C locale fixes the decimal point and the comma between thousands, so the strings do not
    // depend on the machine. The level is rounded to two decimals, -87.456 to -87.46, while the
    // frequency drops its trailing zeros.
    const QLocale c = QLocale::c();
    EXPECT_EQ(QV::SpectrumChart::PointToolTip(433.92, -87.456, c), QStringLiteral("433.92 MHz : -87.46 dB"));
    EXPECT_EQ(QV::SpectrumChart::PointToolTip(100.0, -1234.5, c), QStringLiteral("100 MHz : -1,234.50 dB"));
}

TEST_F(ChartFixture, PassesMouseInputOnAsSignals)
{
    build(300);
    QSignalSpy pressed(&chart, &QV::SpectrumChart::chartMousePressed);
    QSignalSpy released(&chart, &QV::SpectrumChart::chartMouseReleased);
    QSignalSpy wheel(&chart, &QV::SpectrumChart::chartWheelTurned);
    QSignalSpy left(&chart, &QV::SpectrumChart::chartMouseLeft);

    QTest::mousePress(&chart, Qt::RightButton, {}, QPoint(300, 200));
    QTest::mouseRelease(&chart, Qt::RightButton, {}, QPoint(310, 200));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(pressed[0][1].toPoint(), QPoint(300, 200));
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released[0][1].toPoint(), QPoint(310, 200));

    // Qt counts 120 for one step of an ordinary wheel, so -240 is two steps towards the user. The
    // signal must carry the full amount, not just a direction.
    QWheelEvent notch(QPointF(300, 200), chart.mapToGlobal(QPointF(300, 200)), {}, QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so the signal count can be checked without waiting.
    QApplication::sendEvent(&chart, &notch);
    ASSERT_EQ(wheel.count(), 1);
    EXPECT_EQ(wheel[0][0].toInt(), -240);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&chart, &leave);
    EXPECT_EQ(left.count(), 1);
}

TEST_F(ChartFixture, LabelsOfMarkersOutsideTheVisibleAxesAreNotDrawn)
{
    build(300);
    const QString low = QStringLiteral("103.333MHz : -60.00dB");
    const QString high = QStringLiteral("150MHz : -50.00dB");
    mark(10, low);
    mark(150, high);
    store.Measurement.points[10].y = -60.0;
    store.Measurement.points[150].y = -50.0;
    store.touch();
    chart.setManualMarkers(QV::PlacedMarker{110.0, -80.0, QStringLiteral("M1 110MHz -80dB")}, std::nullopt);
    chart.refresh();
    // The rows are applied in turn to the same chart, so the last one also checks that hidden
    // labels come back. With the top at -55, for example, the marker at -50 is above the axis
    // while those at -60 and -80 are still on it.
    const struct {
        const char *axes;
        double xMin, xMax, yMax, yMin;
        bool lowShown, highShown, manualShown;
    } cases[] = {
        {"whole range", 100.0, 200.0, 0.0, -120.0, true, true, true},
        {"dragged right of both low markers", 120.0, 220.0, 0.0, -120.0, false, true, false},
        {"levels above the top", 100.0, 200.0, -55.0, -120.0, true, false, true},
        {"dragged left of the high one", 0.0, 140.0, 0.0, -120.0, true, false, true},
        {"back to the whole range", 100.0, 200.0, 0.0, -120.0, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.axes);
        chart.setXRange(c.xMin, c.xMax, false);
        chart.setYRange(c.yMax, c.yMin);
        chart.refresh();
        EXPECT_EQ(textItem(low) != nullptr, c.lowShown);
        EXPECT_EQ(textItem(high) != nullptr, c.highShown);
        EXPECT_EQ(textItem(QStringLiteral("M1 110MHz -80dB")) != nullptr, c.manualShown);
    }
}

} // namespace

namespace {

// New readings in part of a trace, drawn by the frame that redraws only their columns.
struct BandCase {
    const char *name;
    int points;
    int from;     // the first point the readings overwrite
    int count;    // how many
    int marked;   // a peak marker on this point, -1 for none
    bool holds;   // the hold overlays shown
    bool storage; // the stored trace shown
};

// Found by GoogleTest when it prints a parameter, so a failure shows the case's name and not the
// raw bytes of the struct.
void PrintTo(const BandCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChartBand : public ::testing::TestWithParam<BandCase> {};

// The chart over `store` as the fixture builds it, drawn whole from scratch.
QImage FreshPicture(const QV::TraceStore &store, const std::vector<double> *maxHold,
                    const std::vector<double> *minHold)
{
    // A new chart has no earlier frame to build on, so each pixel comes from a complete draw.
    // Size, axes and holds must be set as in the test below, or the pictures would differ for
    // reasons other than the band.
    QV::SpectrumChart chart;
    chart.resize(1000, 600);
    chart.setTraceStore(&store);
    chart.setXRange(100.0, 200.0, false);
    chart.setYRange(0.0, -120.0);
    chart.setHoldOverlays(maxHold, minHold);
    chart.refresh();
    return chart.grab().toImage();
}

TEST_P(ChartBand, ReadingsInAFewColumnsLookAsAWholeRedraw)
{
    const BandCase &c = GetParam();
    // The second frame starts half a count after the first, so the last reading has the index from
    // + count * 3 / 2 - 1. With 240 and 40 that is 299, just inside a trace of 300.
    ASSERT_LE(c.from + c.count * 3 / 2, c.points);
    QV::TraceStore store;
    store.SetPoints(c.points, 100'000'000, 200'000'000, false, &FixedRandom);
    store.Storage.visible = c.storage;
    for (std::size_t i = 0; i < store.Storage.points.size(); ++i)
        store.Storage.points[i].y = -70.0 + static_cast<double>(i % 7);
    store.touchStorage();
    if (c.marked >= 0) {
        QV::TracePoint &p = store.Measurement.points[static_cast<std::size_t>(c.marked)];
        p.label = QStringLiteral("150MHz : -50.00dB");
        p.markerStyle = QV::MarkerStyle::Cross;
        p.markerSize = 8;
    }
    std::vector<double> maxHold(static_cast<std::size_t>(c.points), -30.0);
    std::vector<double> minHold(static_cast<std::size_t>(c.points), -90.0);
    QV::SpectrumChart chart;
    chart.resize(1000, 600);
    chart.setTraceStore(&store);
    chart.setXRange(100.0, 200.0, false);
    chart.setYRange(0.0, -120.0);
    if (c.holds)
        chart.setHoldOverlays(&maxHold, &minHold);
    // Draws and grabs a complete frame first, so that the frames of readings below have an
    // existing picture to redraw in part.
    chart.refresh();
    (void)chart.grab();

    // Two frames of readings: jagged levels that cross the holds, and each frame's band overlaps
    // the last one's edge.
    QV::AccumulationContext ctx;
    ctx.minFreq = 100'000'000;
    ctx.maxFreq = 200'000'000;
    for (int frame = 0; frame < 2; ++frame) {
        // For 100 and 40 the frames write the points 100 to 139 and then 120 to 159, so half of
        // the second band lies over the first.
        store.measurement = c.from + frame * c.count / 2;
        for (int k = 0; k < c.count; ++k) {
            // Even readings lie between -20 and -32, odd ones between -100 and -90. Levels such as
            // -20 and -100 pass the holds' start values of -30 and -90, so the holds move inside
            // the band as well.
            const double level = k % 2 == 0 ? -20.0 - k % 13 : -100.0 + k % 11;
            // Taken before AddPoint, which moves the position on; read afterwards it would update
            // the holds one point too far.
            const auto i = static_cast<std::size_t>(store.measurement);
            store.AddPoint(level, ctx);
            maxHold[i] = std::max(maxHold[i], level);
            minHold[i] = std::min(minHold[i], level);
        }
        // Announces the readings as in normal use; refresh() then draws at once without waiting
        // for the timer.
        chart.traceChanged();
        chart.refresh();
    }
    const QImage drawn = chart.grab().toImage();
    const QImage whole = FreshPicture(store, c.holds ? &maxHold : nullptr, c.holds ? &minHold : nullptr);
    // The loop below reads both images at the same coordinates, so they must have the same size.
    ASSERT_EQ(drawn.size(), whole.size());
    // Differences are counted over the whole picture, so a failure tells how far the two are apart
    // and not only that they differ.
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            differing += drawn.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << c.name;
}

// The names hold spaces and commas, which GoogleTest does not allow in test names, so the tests
// are named by index. In the case beside the band the marker is on point 118 and the readings
// start at 120: its label, placed to the right, hangs over columns that are redrawn.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChartBand,
    ::testing::Values(BandCase{"sparse trace, middle", 300, 100, 40, -1, false, false},
                      BandCase{"sparse trace, first points", 300, 1, 30, -1, false, false},
                      BandCase{"sparse trace, last points", 300, 240, 40, -1, false, false},
                      BandCase{"holds shown", 300, 120, 60, -1, true, false},
                      BandCase{"stored trace under it", 300, 120, 60, -1, false, true},
                      BandCase{"a marker beside the band", 300, 120, 40, 118, false, false},
                      BandCase{"a marker inside the band", 300, 120, 40, 140, false, false},
                      BandCase{"dense trace", 20000, 5000, 2000, -1, true, false}),
    [](const ::testing::TestParamInfo<BandCase> &param) { return "Case" + std::to_string(param.index); });

} // namespace
