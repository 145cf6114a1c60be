/*
 * Checks that the chart mirrors a TraceStore and maps between pixels and MHz. Refreshing copies
 * Measurement into graph 0, Storage into graph 1 and the marked points into graph 2, but a changed
 * point counts only after touch() or touchStorage() has announced it. Most tests therefore edit
 * the store, announce the edit, refresh and then read the graphs. The others cover the axis
 * mapping, the layout, the tool tip and the signals sent for mouse input.
 */
#include "ui/SpectrumChart.h"
#include "sweep/TraceStore.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A constant in place of a random source, so SetPoints builds the same trace on each run.
int FixedRandom()
{
    return 16384;
}

// A 1000 x 600 chart over a store of `points` points spread over 100 .. 200 MHz.
class ChartFixture : public ::testing::Test {
protected:
    // SetPoints takes Hz while the axis takes MHz. The step is the span divided by the count, so
    // 1000 points lie 0.1 MHz apart and the last one is at 199.9, not 200. The closing refresh
    // lets each test start from a chart that is up to date.
    void build(int points)
    {
        store.SetPoints(points, 100'000'000, 200'000'000, false, &FixedRandom);
        chart.resize(1000, 600);
        chart.setTraceStore(&store);
        chart.setXRange(100.0, 200.0, false);
        chart.setYRange(0.0, -120.0);
        chart.refresh();
    }
    // Changes the point only; the caller must still call touch() and refresh the chart to see the
    // marker.
    void mark(int index, const QString &label)
    {
        QV::TracePoint &p = store.Measurement.points[static_cast<std::size_t>(index)];
        p.label = label;
        p.markerStyle = QV::MarkerStyle::Cross;
        p.markerSize = 8;
    }
    QCPGraph *measurementGraph() { return chart.graph(0); }
    QCPGraph *storageGraph() { return chart.graph(1); }

    // Declared before the chart, which keeps a pointer to it: members are destroyed in reverse
    // order, so the store outlives the chart.
    QV::TraceStore store;
    QV::SpectrumChart chart;
};

TEST_F(ChartFixture, DrawsAHundredThousandPointsAndUpdatesThemInPlace)
{
    build(100000);
    ASSERT_EQ(measurementGraph()->dataCount(), 100000);
    EXPECT_FALSE(chart.toPixmap(1000, 600).isNull());

    for (int i = 0; i < store.size(); ++i)
        store.Measurement.points[static_cast<std::size_t>(i)].y = -(i % 97);
    store.touch();
    chart.refresh();
    ASSERT_EQ(measurementGraph()->dataCount(), 100000);
    // Samples both ends and the inside of the trace: point 500 must read -(500 % 97) = -15 and
    // point 99999 must read -89.
    for (int i : {0, 1, 500, 99999})
        EXPECT_EQ(measurementGraph()->data()->at(i)->value, -(i % 97)) << i;
    EXPECT_DOUBLE_EQ(measurementGraph()->data()->at(99999)->key, 100.0 + 99999 * 0.001);

    // A new point count replaces the data rather than keeping stale points.
    store.SetPoints(300, 100'000'000, 200'000'000, false, &FixedRandom);
    chart.refresh();
    EXPECT_EQ(measurementGraph()->dataCount(), 300);
    // Storage is hidden after SetPoints, so it is shown and announced before its graph is checked
    // for the new count.
    store.Storage.visible = true;
    store.touchStorage();
    chart.refresh();
    EXPECT_EQ(storageGraph()->dataCount(), 300);
}

TEST_F(ChartFixture, TimerPicksUpAChangedRevisionAndIgnoresAnUnchangedOne)
{
    build(300);
    store.Measurement.points[10].y = -42.0;
    // Without a new revision the chart keeps what it drew.
    QTest::qWait(3 * QV::SpectrumChart::kRefreshIntervalMs);
    EXPECT_NE(measurementGraph()->data()->at(10)->value, -42.0);

    store.touch();
    // No refresh() is called here: only the chart's own timer can bring the value over while the
    // wait runs the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return measurementGraph()->data()->at(10)->value == -42.0; }, 5000));
}

TEST_F(ChartFixture, KeysOutOfOrderDuringARefillStayDrawable)
{
    build(300);
    // A sweep over a new, lower range has rewritten the first points only.
    for (int i = 0; i < 100; ++i)
        store.Measurement.points[static_cast<std::size_t>(i)].x = 50.0 + i * 0.1;
    // Points 0 to 99 now run from 50 to 59.9 and the next ones go on from about 133.3, which is
    // still ascending. This point at 10 MHz breaks the order in the middle.
    store.Measurement.points[150].x = 10.0;
    store.touch();
    chart.refresh();
    const auto data = measurementGraph()->data();
    ASSERT_EQ(data->size(), 300);
    // QCustomPlot finds data by binary search over the keys, so they must ascend; equal keys are
    // allowed. The count of 300 above shows that no point was dropped to get there.
    for (int i = 1; i < data->size(); ++i)
        ASSERT_LE(data->at(i - 1)->key, data->at(i)->key) << i;
}

TEST_F(ChartFixture, StorageVisibilityFollowsTheStore)
{
    build(300);
    EXPECT_FALSE(storageGraph()->visible()) << "a rebuilt trace hides Storage";
    // Going through hidden and back to shown proves that -33 is copied anew after -44 was stored
    // in between. The graph's value is not checked while hidden, so the chart is free to skip that
    // copy.
    for (bool visible : {true, false, true}) {
        // What is stored meanwhile must be what shows.
        store.Storage.points[7].y = visible ? -33.0 : -44.0;
        store.Storage.visible = visible;
        store.touchStorage();
        chart.refresh();
        EXPECT_EQ(storageGraph()->visible(), visible);
        if (visible) {
            EXPECT_EQ(storageGraph()->data()->at(7)->value, -33.0);
        }
    }
    // Storage is copied only when it changed: a live-only change keeps the drawn stored trace, a
    // stored change while shown is drawn at the next refresh.
    store.Measurement.points[7].y = -50.0;
    store.touch();
    chart.refresh();
    EXPECT_EQ(storageGraph()->data()->at(7)->value, -33.0);
    store.Storage.points[7].y = -22.0;
    store.touchStorage();
    chart.refresh();
    EXPECT_EQ(storageGraph()->data()->at(7)->value, -22.0);
    EXPECT_TRUE(measurementGraph()->visible());
}

TEST_F(ChartFixture, ReportsTitleAndMarkerLabelsToAccessibility)
{
    build(1000);
    chart.setTitle(QStringLiteral("Center 150MHz Span 100MHz"));
    // With 1000 points over 100 MHz, index 700 is 170 MHz and index 200 is 120 MHz. The higher one
    // is marked first so that trace order and marking order differ.
    mark(700, QStringLiteral("170MHz : -20.50dB"));
    mark(200, QStringLiteral("120MHz : -3.25dBc"));
    store.touch();
    chart.refresh();
    EXPECT_EQ(chart.title(), QStringLiteral("Center 150MHz Span 100MHz"));
    EXPECT_EQ(chart.accessibleName(), QStringLiteral("Center 150MHz Span 100MHz"));
    // In trace order, one per line.
    EXPECT_EQ(chart.accessibleDescription(), QStringLiteral("120MHz : -3.25dBc\n170MHz : -20.50dB"));
    EXPECT_EQ(chart.graph(2)->dataCount(), 2);

    // The next search removes a marker: its label leaves the description too.
    store.Measurement.points[200].markerStyle = QV::MarkerStyle::None;
    // Style and label are both reset, so nothing of the marker is left on the point.
    store.Measurement.points[200].label.clear();
    store.touch();
    chart.refresh();
    EXPECT_EQ(chart.accessibleDescription(), QStringLiteral("170MHz : -20.50dB"));
    EXPECT_EQ(chart.graph(2)->dataCount(), 1);
}

// Axis limits in MHz; a logarithmic row needs a lower limit above zero.
struct RangeCase {
    double lower;
    double upper;
    bool logarithmic;
};

// ChartFixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PixelMapping : public ChartFixture, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PixelMapping, PixelToXInvertsTheAxis)
{
    build(300);
    const RangeCase c = GetParam();
    chart.setXRange(c.lower, c.upper, c.logarithmic);
    chart.refresh();
    const QRect area = chart.axisRect()->rect();
    const int left = area.left();
    // QRect::right() would be one pixel short, as it names the last pixel inside the rectangle.
    const int right = area.left() + area.width(); // where the axis' upper end lies
    // Half a pixel's worth of x at the wide end of the axis, for rounding to whole pixels.
    const double tolerance = std::fabs(chart.pixelToX(right) - chart.pixelToX(right - 1)) / 2;
    EXPECT_NEAR(chart.pixelToX(left), c.lower, 1e-9);
    EXPECT_NEAR(chart.pixelToX(right), c.upper, 1e-9);
    // The middle of the axis must fall on a whole pixel, or the tolerance of 1e-9 below could not
    // hold.
    ASSERT_EQ(area.width() % 2, 0);
    // Halfway along a logarithmic axis lies the geometric mean: 0.03 to 300 gives sqrt(9) = 3,
    // whereas the linear range -50 to 250 gives 100.
    const double middle = c.logarithmic ? std::sqrt(c.lower * c.upper) : (c.lower + c.upper) / 2;
    EXPECT_NEAR(chart.pixelToX(left + area.width() / 2), middle, 1e-9);
    // xToPixel rounds to a whole pixel, so the way back may be off by up to half a pixel's worth
    // of x.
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
    // Halving the width cuts the outer rectangle from 990 to 495 pixels. With m pixels of axis
    // margins kept, the old right edge now maps to 100 + 100 * (990 - m) / (495 - m), which is
    // above 300 for a positive m smaller than 495.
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
    // QRect::bottom() is the last row inside, so one is added to get the full height of 600.
    EXPECT_EQ(outer.bottom() + 1, 600);
}

TEST_F(ChartFixture, ShiftMovesBothEndsAtOnce)
{
    build(300);
    // A negative shift moves the view to lower frequencies; the span of 100 MHz must survive.
    chart.shiftXRange(-12.5);
    EXPECT_DOUBLE_EQ(chart.xRange().lower, 87.5);
    EXPECT_DOUBLE_EQ(chart.xRange().upper, 187.5);
}

TEST_F(ChartFixture, FindsTheMeasurementPointUnderThePointer)
{
    build(100);
    store.Measurement.points[40].y = -60.0;
    store.touch();
    chart.refresh();
    // With 100 points the step is 1 MHz, so point 40 sits at 140 MHz. The pointer position is
    // computed through the axes after the refresh, so it lies on the drawn point to within
    // rounding.
    const QPoint on(chart.xToPixel(store.Measurement.points[40].x),
                    static_cast<int>(std::lround(chart.yAxis->coordToPixel(-60.0))));
    EXPECT_EQ(chart.measurementPointAt(on), 40);
    // Forty pixels further down is too far from the trace, and -1 stands for no point.
    EXPECT_EQ(chart.measurementPointAt(on + QPoint(0, 40)), -1);
}

TEST(PointToolTip, ShowsGeneralFrequencyAndGroupedTwoDecimalLevel)
{
    // The locale is passed in, so the separators do not depend on the machine's settings. The
    // frequency drops trailing zeros, 100.0 becoming 100, while the level keeps two decimals.
    const QLocale c = QLocale::c();
    EXPECT_EQ(QV::SpectrumChart::PointToolTip(433.92, -87.456, c), QStringLiteral("433.92 MHz : -87.46 dB"));
    EXPECT_EQ(QV::SpectrumChart::PointToolTip(100.0, -1234.5, c), QStringLiteral("100 MHz : -1,234.50 dB"));
}

TEST_F(ChartFixture, PassesMouseInputOnAsSignals)
{
    build(300);
    // The spies must be connected before the events are sent, since they record only what is
    // emitted afterwards.
    QSignalSpy pressed(&chart, &QV::SpectrumChart::chartMousePressed);
    QSignalSpy released(&chart, &QV::SpectrumChart::chartMouseReleased);
    QSignalSpy wheel(&chart, &QV::SpectrumChart::chartWheelTurned);
    QSignalSpy left(&chart, &QV::SpectrumChart::chartMouseLeft);

    QTest::mousePress(&chart, Qt::RightButton, {}, QPoint(300, 200));
    // Released ten pixels further right than pressed, so a signal that reports the press position
    // again is noticed.
    QTest::mouseRelease(&chart, Qt::RightButton, {}, QPoint(310, 200));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(pressed[0][1].toPoint(), QPoint(300, 200));
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released[0][1].toPoint(), QPoint(310, 200));

    // Qt counts 120 units per wheel step, so -240 is two steps in one event. The chart must pass
    // on the raw sum, neither split nor divided.
    QWheelEvent notch(QPointF(300, 200), chart.mapToGlobal(QPointF(300, 200)), {}, QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &notch);
    ASSERT_EQ(wheel.count(), 1);
    EXPECT_EQ(wheel[0][0].toInt(), -240);

    // Sent directly, as sendEvent delivers at once and needs no real pointer movement.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&chart, &leave);
    EXPECT_EQ(left.count(), 1);
}

} // namespace
