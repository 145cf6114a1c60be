/*
 * Checks how the waterfall turns the sweeps of a trace store into rows of coloured pixels: their
 * order and limit, clearing, resampling, colours, the live row, hover text and the frames it
 * paints. Most tests share a fixture in which build() sets the store's points and the axis
 * together, sweep() writes levels and ends the sweep, and results are read from the model or from
 * an off-screen image. Levels reach the rows through sweepEnded() or readingsArrived(), so a test
 * must call one of them after changing the points. The live row test drives a model of its own
 * with explicit times, and the repaint test shows a real widget because it depends on the event
 * loop.
 */
#include "ui/waterfall/Waterfall.h"
#include "sweep/TraceStore.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Takes the place of a random source in SetPoints, so the levels a new store starts with are the
// same on every run. The live row test relies on this when it expects -50 from points it never
// wrote.
int FixedRandom()
{
    return 16384;
}

// The level of a cell no reading has reached. Negative infinity equals itself, so EXPECT_EQ can
// compare it, which would fail with a NaN.
constexpr float kEmpty = -std::numeric_limits<float>::infinity();
// Readings as AddPoint stores them over 100 .. 200 MHz.
const QV::AccumulationContext kSweep{100'000'000, 200'000'000};

// A waterfall whose 1000 columns sit at pixels 0 .. 999 over a store spread over 100 .. 200 MHz,
// on a clock the test moves.
class WaterfallFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The C locale fixes the decimal point, so the text comparisons do not depend on the
        // machine's settings.
        waterfall.setLocale(QLocale::c());
        waterfall.setClock([this] { return now; });
        waterfall.setTraceStore(&store);
        waterfall.resize(1000, 400);
        waterfall.setPlotColumns(0, 1000);
        build(1000);
    }
    // Keeps the store, which takes Hz, and the axis, which takes MHz, on the same range. With the
    // default 1000 points over 100 MHz, points are 0.1 MHz apart, one to a column.
    void build(int points, std::int64_t minHz = 100'000'000, std::int64_t maxHz = 200'000'000)
    {
        store.SetPoints(points, minHz, maxHz, false, &FixedRandom);
        waterfall.setFrequencyRange(static_cast<double>(minHz) / 1e6, static_cast<double>(maxHz) / 1e6,
                                    false);
    }
    // One whole sweep with level(i) at point i, ended at its "}".
    void sweep(const std::function<double(int)> &level)
    {
        // Writes the points directly rather than through AddPoint, so the store's fill index plays
        // no part and the row is made from the whole store.
        for (int i = 0; i < store.size(); ++i)
            store.Measurement.points[static_cast<std::size_t>(i)].y = level(i);
        waterfall.sweepEnded();
    }
    void sweepAt(double db)
    {
        sweep([db](int) { return db; });
    }
    // The column the chart's axis puts point i in.
    int columnOf(int i) const
    {
        // Valid for a linear axis and 1000 columns only. With 300 points over 100 .. 200 MHz,
        // point 1 is at 100.333 MHz, a fraction of 0.00333, hence column 3.
        const QV::WaterfallAxis &axis = waterfall.model().axis();
        const double x = store.Measurement.points[static_cast<std::size_t>(i)].x;
        return static_cast<int>(std::floor((x - axis.lower) / (axis.upper - axis.lower) * 1000.0));
    }
    QImage rendered()
    {
        // Rendering into an image needs no shown window. RGB32 pixels read back fully opaque, so
        // they compare equal to the QRgb values of colourOf().
        QImage image(waterfall.size(), QImage::Format_RGB32);
        waterfall.render(&image);
        return image;
    }
    const QV::WaterfallModel &model() const { return waterfall.model(); }

    // The waterfall holds a pointer to the store and a clock that reads now. Declared last, it is
    // destroyed first, while both still exist.
    double now = 100.0;
    QV::TraceStore store;
    QV::Waterfall waterfall;
};

TEST_F(WaterfallFixture, NewestSweepIsTheTopRow)
{
    sweepAt(-100.0);
    now += 1.0;
    sweepAt(-10.0);
    ASSERT_EQ(model().rowCount(), 2);
    EXPECT_EQ(model().level(0, 500), -10.0F);
    EXPECT_EQ(model().level(1, 500), -100.0F);

    // A 400 pixel high waterfall gives each of the 500 rows one pixel, top first.
    const QImage image = rendered();
    EXPECT_EQ(image.pixel(500, 0), waterfall.colourOf(-10.0F));
    EXPECT_EQ(image.pixel(500, 1), waterfall.colourOf(-100.0F));
    EXPECT_EQ(image.pixel(500, 2), waterfall.colourOf(kEmpty));
    EXPECT_NE(waterfall.colourOf(-10.0F), waterfall.colourOf(-100.0F));
}

TEST_F(WaterfallFixture, HistoryKeepsTheNewestRowsUpToItsLimit)
{
    EXPECT_EQ(waterfall.historyLimit(), 500);
    // Runs 501 sweeps, one more than the limit. Row 0 then holds k = 500 and row 499 holds k = 1.
    for (int k = 0; k <= 500; ++k)
        sweepAt(-0.1 * k);
    ASSERT_EQ(model().rowCount(), 500);
    // The expected level repeats the double arithmetic of the sweep and narrows it once, as the
    // model does; multiplying in float could differ in the last bit.
    EXPECT_EQ(model().level(0, 10), static_cast<float>(-0.1 * 500));
    EXPECT_EQ(model().level(499, 10), static_cast<float>(-0.1 * 1)); // the first sweep fell out

    // One more and the ring wraps: the rows under the top one come from the start of the image.
    sweepAt(-0.1 * 501);
    // Makes sure the seam of the ring lies between the first two shown rows. Without that, the
    // pixel checks below could pass without drawing across it.
    ASSERT_LT(model().slotOfShownRow(1), model().slotOfShownRow(0));
    const QImage image = rendered();
    const int bottom = waterfall.mapRect().bottom();
    for (int row : {0, 1, bottom})
        EXPECT_EQ(image.pixel(10, row), waterfall.colourOf(model().level(row, 10))) << row;

    // Lowering the limit drops the oldest rows at once: k = 501 down to 492 remain, and the next
    // sweep pushes out 492.
    waterfall.setHistoryLimit(10);
    ASSERT_EQ(model().rowCount(), 10);
    EXPECT_EQ(model().level(0, 10), static_cast<float>(-0.1 * 501));
    EXPECT_EQ(model().level(9, 10), static_cast<float>(-0.1 * 492));
    sweepAt(-70.0);
    EXPECT_EQ(model().rowCount(), 10);
    EXPECT_EQ(model().level(0, 10), -70.0F);
}

TEST_F(WaterfallFixture, ClearsWhenTheSweepNoLongerMatchesTheRows)
{
    struct Case {
        const char *name;
        std::function<void(QV::TraceStore &, QV::Waterfall &)> change;
        // Three rows are held when the change is made, so 1 means the next sweep dropped them and
        // 4 means it joined them.
        int rowsAfterNextSweep;
    };
    const Case cases[] = {
        {"axis range", [](QV::TraceStore &, QV::Waterfall &w) { w.setFrequencyRange(100.0, 300.0, false); },
         1},
        {"logarithmic axis",
         [](QV::TraceStore &, QV::Waterfall &w) { w.setFrequencyRange(100.0, 200.0, true); }, 1},
        {"point count",
         [](QV::TraceStore &s, QV::Waterfall &) { s.SetPoints(2000, 100'000'000, 200'000'000, false); }, 1},
        {"store range alone",
         [](QV::TraceStore &s, QV::Waterfall &) { s.SetPoints(1000, 110'000'000, 210'000'000, false); }, 1},
        {"explicit clear", [](QV::TraceStore &, QV::Waterfall &w) { w.clearHistory(); }, 1},
        {"level range", [](QV::TraceStore &, QV::Waterfall &w) { w.setLevelRange(-20.0, -80.0); }, 4},
        {"same axis again",
         [](QV::TraceStore &, QV::Waterfall &w) { w.setFrequencyRange(100.0, 200.0, false); }, 4},
        {"new width", [](QV::TraceStore &, QV::Waterfall &w) { w.setPlotColumns(0, 700); }, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the store and axis changes of the previous case. The rows need their own clear,
        // since some cases leave them in place.
        build(1000);
        waterfall.clearHistory();
        for (int k = 0; k < 3; ++k)
            sweepAt(-50.0);
        c.change(store, waterfall);
        sweepAt(-40.0);
        EXPECT_EQ(model().rowCount(), c.rowsAfterNextSweep);
        // Column 250 lies inside the store's range in every case, even where the axis and the
        // store differ: on the 110 .. 210 MHz store it stands for 125 MHz.
        EXPECT_EQ(model().level(0, 250), -40.0F);
        // build() does not touch the width, so the narrowed case has to be put back here.
        waterfall.setPlotColumns(0, 1000);
    }
    waterfall.clearHistory();
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_EQ(rendered().pixel(500, 0), waterfall.colourOf(kEmpty));
}

TEST_F(WaterfallFixture, EachColumnHoldsTheMaximumOfItsPoints)
{
    struct Case {
        int points;
        std::int64_t minHz;
        std::int64_t maxHz;
        bool logarithmic;
        // Index of the one strong point. The first and last points test the outer columns, where a
        // neighbour is missing on one side.
        int carrier;
    };
    const Case cases[] = {
        {100000, 100'000'000, 200'000'000, false, 0},     {100000, 100'000'000, 200'000'000, false, 54321},
        {100000, 100'000'000, 200'000'000, false, 99999}, {100000, 1'000'000, 1'000'000'000, true, 777},
        {100000, 1'000'000, 1'000'000'000, true, 98765},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.carrier);
        // Called directly because build() always asks for linear spacing.
        store.SetPoints(c.points, c.minHz, c.maxHz, c.logarithmic, &FixedRandom);
        const QV::WaterfallAxis axis{static_cast<double>(c.minHz) / 1e6, static_cast<double>(c.maxHz) / 1e6,
                                     c.logarithmic};
        waterfall.setFrequencyRange(axis.lower, axis.upper, axis.logarithmic);
        // The background cycles through -90 .. -94, so any five neighbouring points include a -90.
        // A column without the carrier therefore reads -90 only if it takes the maximum, not the
        // mean or the last point.
        sweep([&c](int i) { return i == c.carrier ? -20.5 : -90.0 - (i % 5); });
        const double x = store.Measurement.points[static_cast<std::size_t>(c.carrier)].x;
        // Uses the axis's own fraction() because columnOf() assumes a linear axis. On the linear
        // cases, point 54321 is at 154.321 MHz, in column 543.
        const int column = static_cast<int>(std::floor(axis.fraction(x) * 1000.0));
        ASSERT_GE(column, 0);
        EXPECT_EQ(model().level(0, column), -20.5F);
        if (column > 0) {
            EXPECT_EQ(model().level(0, column - 1), -90.0F);
        }
        if (column < 999) {
            EXPECT_EQ(model().level(0, column + 1), -90.0F);
        }
    }
}

TEST_F(WaterfallFixture, NewWidthResamplesTheRowsByTheirMaxima)
{
    // Point 505 sits at exactly 150.5 MHz, in column 505, the second of its pair.
    sweep([](int i) { return i == 505 ? -20.0 : -90.0; });
    ASSERT_EQ(model().level(0, 505), -20.0F);
    waterfall.setPlotColumns(0, 500);
    ASSERT_EQ(model().columns(), 500);
    ASSERT_EQ(model().rowCount(), 1);
    // Halving the width merges columns 504 and 505 into 252, which keeps the louder of the two.
    EXPECT_EQ(model().level(0, 252), -20.0F);
    EXPECT_EQ(model().level(0, 251), -90.0F);
    EXPECT_EQ(model().level(0, 253), -90.0F);

    // Wider again, the carrier keeps its place at the coarser grain.
    waterfall.setPlotColumns(0, 1000);
    // Column 252 now spreads over 504 and 505, so the carrier is two columns wide: detail lost in
    // the narrower row does not come back.
    EXPECT_EQ(model().level(0, 503), -90.0F);
    EXPECT_EQ(model().level(0, 504), -20.0F);
    EXPECT_EQ(model().level(0, 505), -20.0F);
    EXPECT_EQ(model().level(0, 506), -90.0F);
}

TEST_F(WaterfallFixture, ColourScaleFollowsTheLevelRange)
{
    const QRgb floor = qRgb(0, 0, 48);
    const QRgb top = qRgb(255, 255, 255);
    EXPECT_EQ(waterfall.colourOf(0.0F), top);
    // The bottom of the default range already has the floor colour; lower levels and NaN are held
    // there too.
    EXPECT_EQ(waterfall.colourOf(-120.0F), floor);
    EXPECT_EQ(waterfall.colourOf(-130.0F), floor);
    EXPECT_EQ(waterfall.colourOf(std::numeric_limits<float>::quiet_NaN()), floor);

    sweepAt(-20.0);
    EXPECT_NE(rendered().pixel(500, 0), top);
    // Max level -20 and min level -80: the drawn rows are coloured again.
    waterfall.setLevelRange(-20.0, -80.0);
    EXPECT_EQ(waterfall.colourOf(-20.0F), top);
    EXPECT_EQ(waterfall.colourOf(-80.0F), floor);
    // No sweep came in between, so this pixel proves that a row already held takes its colour from
    // the new range.
    EXPECT_EQ(rendered().pixel(500, 0), top);
}

TEST_F(WaterfallFixture, SparseSweepHoldsEachPointUntilTheNext)
{
    // 300 points over 1000 columns leave about 3.33 columns to each: point 0 fills columns 0 .. 2,
    // point 1 fills 3 .. 5.
    build(300);
    sweep([](int i) { return -100.0 + i * 0.25; });
    for (int i : {0, 1, 150, 298, 299}) {
        SCOPED_TRACE(i);
        // The last point has no successor and holds its level up to the right edge, column 999.
        const int last = i + 1 < 300 ? columnOf(i + 1) - 1 : 999;
        for (int c = columnOf(i); c <= last; ++c)
            ASSERT_EQ(model().level(0, c), static_cast<float>(-100.0 + i * 0.25)) << c;
    }
}

TEST_F(WaterfallFixture, LiveRowFollowsTheFillIndexOverTheTouchedColumnsOnly)
{
    // A separate model takes the times as arguments, so neither the widget nor its clock is
    // involved.
    QV::WaterfallModel m;
    m.setColumns(1000);
    m.setAxis({100.0, 200.0, false});
    m.sweepEnded(store, 1.0); // every point at the store's start level
    (void)m.takeDamage();

    // "{" restarts the fill index; half the readings have arrived.
    store.measurement = 0;
    for (int i = 0; i < 500; ++i)
        store.AddPoint(-30.0, kSweep);
    m.readingsArrived(store, 2.0);
    ASSERT_TRUE(m.hasLiveRow());
    // The live row is not counted by rowCount(), yet it is shown as row 0 and moves the finished
    // row to row 1.
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.level(0, 0), -30.0F);
    EXPECT_EQ(m.level(0, 499), -30.0F);
    EXPECT_EQ(m.level(0, 500), kEmpty);
    EXPECT_EQ(m.level(1, 500), -50.0F);
    (void)m.takeDamage();

    for (int i = 0; i < 10; ++i)
        store.AddPoint(-25.0, kSweep);
    m.readingsArrived(store, 3.0);
    // takeDamage() was emptied before these ten readings, so the damage covers them alone: points
    // 500 .. 509, one column each. A full repaint here would mean the partial update is lost.
    const QV::WaterfallModel::Damage damage = m.takeDamage();
    ASSERT_FALSE(damage.all);
    ASSERT_EQ(damage.rows.size(), 1U);
    EXPECT_EQ(damage.rows[0].slot, m.slotOfShownRow(0));
    EXPECT_EQ(damage.rows[0].first, 500);
    EXPECT_EQ(damage.rows[0].last, 509);
    // The live row carries the time of its latest batch, and sweepEnded() replaces it with the
    // time of the end.
    EXPECT_EQ(m.rowTime(0), 3.0);

    while (store.measurement < store.size())
        store.AddPoint(-60.0, kSweep);
    m.readingsArrived(store, 4.0);
    m.sweepEnded(store, 5.0);
    EXPECT_FALSE(m.hasLiveRow());
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.level(0, 505), -25.0F);
    EXPECT_EQ(m.level(0, 999), -60.0F);
    EXPECT_EQ(m.rowTime(0), 5.0);

    // Asking again before the next "{" adds nothing.
    m.readingsArrived(store, 6.0);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_FALSE(m.hasLiveRow());

    // A sweep cut short by the next "{" is replaced, not kept as a row.
    store.measurement = 0;
    for (int i = 0; i < 100; ++i)
        store.AddPoint(-70.0, kSweep);
    m.readingsArrived(store, 7.0);
    // The model is not told of the restart itself; it next sees the fill index at 50 after 100.
    // Column 60 must then be empty, although the abandoned sweep had reached it.
    store.measurement = 0;
    for (int i = 0; i < 50; ++i)
        store.AddPoint(-75.0, kSweep);
    m.readingsArrived(store, 8.0);
    EXPECT_EQ(m.rowCount(), 2);
    // Two finished rows plus the live one.
    EXPECT_EQ(m.shownRows(), 3);
    EXPECT_EQ(m.level(0, 10), -75.0F);
    EXPECT_EQ(m.level(0, 60), kEmpty);

    // A sweep whose "}" came early is one row, however often the view asks afterwards.
    m.sweepEnded(store, 9.0);
    m.readingsArrived(store, 10.0);
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_FALSE(m.hasLiveRow());
    EXPECT_EQ(m.rowTime(0), 9.0);
}

TEST_F(WaterfallFixture, DraggedAxisMovesTheRowsWithIt)
{
    sweep([](int i) { return i == 500 ? -5.0 : -110.0; });
    const int carrier = columnOf(500);
    ASSERT_EQ(rendered().pixel(carrier, 0), waterfall.colourOf(-5.0F));

    // A tenth of the span to the right: the carrier moves a hundred pixels to the left.
    waterfall.setFrequencyRange(110.0, 210.0, false);
    const QImage image = rendered();
    EXPECT_EQ(image.pixel(carrier - 100, 0), waterfall.colourOf(-5.0F));
    EXPECT_EQ(image.pixel(carrier, 0), waterfall.colourOf(-110.0F));
    // The axis change alone keeps the row and only draws it shifted. It is the next sweep that
    // drops rows taken on another axis.
    EXPECT_EQ(model().rowCount(), 1);
}

TEST_F(WaterfallFixture, AccessibleTextNamesTheSweepsAndTheirRange)
{
    EXPECT_EQ(waterfall.accessibleName(), QStringLiteral("Waterfall"));
    build(300, 0, 300'000'000);
    EXPECT_EQ(waterfall.accessibleDescription(), QStringLiteral("0 sweeps, 0.000 - 300.000 MHz"));
    sweepAt(-50.0);
    EXPECT_EQ(waterfall.accessibleDescription(), QStringLiteral("1 sweep, 0.000 - 300.000 MHz"));
    for (int k = 1; k < 42; ++k)
        sweepAt(-50.0);
    EXPECT_EQ(waterfall.accessibleDescription(), QStringLiteral("42 sweeps, 0.000 - 300.000 MHz"));
    waterfall.clearHistory();
    EXPECT_EQ(waterfall.accessibleDescription(), QStringLiteral("0 sweeps, 0.000 - 300.000 MHz"));
}

TEST_F(WaterfallFixture, HoverReadsTheCellUnderThePointer)
{
    // -20.7 tells truncation from rounding: the readout shows -20.000, where rounding would give
    // -21.
    sweep([](int i) { return i == 500 ? -20.7 : -90.0; });
    now += 10.0;
    sweepAt(-60.0);
    // The clock now stands at 112.34. Row 1 was swept at 100 and is 12.34 s old, row 0 at 110 and
    // is 2.34 s old.
    now += 2.34;

    struct Case {
        QPoint pos;
        QString text;
    };
    const Case cases[] = {
        {{500, 1}, QStringLiteral("150MHz : -20.000dB  12.3 s ago")},
        {{501, 1}, QStringLiteral("150.1MHz : -90.000dB  12.3 s ago")},
        {{500, 0}, QStringLiteral("150MHz : -60.000dB  2.3 s ago")},
        {{500, 2}, QString()},   // below the rows held
        {{500, 399}, QString()}, // the legend
    };
    for (const Case &c : cases)
        EXPECT_EQ(waterfall.readoutAt(c.pos), c.text) << c.pos.x() << "," << c.pos.y();

    QMouseEvent move(QEvent::MouseMove, QPointF(500, 1), waterfall.mapToGlobal(QPointF(500, 1)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&waterfall, &move);
    EXPECT_EQ(waterfall.toolTip(), QStringLiteral("150MHz : -20.000dB  12.3 s ago"));
}

TEST(WaterfallAgeLabel, ShortensWithAge)
{
    struct Case {
        double seconds;
        const char *text;
    };
    // Covers the borders between formats. 9.96 rounds up to ten and loses its decimal, 119.6
    // rounds to 120 before it is split, giving 2:00 and not 1:60, and 3725 stays in minutes, as
    // 62:05. Negative ages read as zero.
    const Case cases[] = {
        {0.0, "0.0 s"}, {-0.5, "0.0 s"}, {4.24, "4.2 s"}, {9.96, "10 s"},  {10.0, "10 s"},
        {59.4, "59 s"}, {60.0, "1:00"},  {119.6, "2:00"}, {125.0, "2:05"}, {3725.0, "62:05"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QV::WaterfallAgeLabel(c.seconds, QLocale::c()), QString::fromLatin1(c.text)) << c.seconds;
}

// Counts the frames a shown waterfall paints.
class CountingWaterfall : public QV::Waterfall {
public:
    int frames = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++frames;
        QV::Waterfall::paintEvent(event);
    }
};

TEST(WaterfallRepaint, ManyBatchesArmOneFrame)
{
    QV::TraceStore store;
    store.SetPoints(300, 0, 300'000'000, false, &FixedRandom);
    CountingWaterfall waterfall;
    waterfall.setTraceStore(&store);
    waterfall.setFrequencyRange(0.0, 300.0, false);
    waterfall.resize(600, 200);
    waterfall.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&waterfall, 30000));
    QTRY_VERIFY_WITH_TIMEOUT(waterfall.frames > 0, 30000);
    QTest::qWait(100); // let the frames of showing settle
    const int before = waterfall.frames;

    store.measurement = 0;
    // The loop never returns to the event loop, so no frame can be painted between batches and all
    // 300 share one armed repaint.
    for (int i = 0; i < 300; ++i) {
        store.AddPoint(-40.0, QV::AccumulationContext{0, 300'000'000});
        waterfall.readingsArrived();
    }
    QTRY_VERIFY_WITH_TIMEOUT(waterfall.frames > before, 30000);
    QTest::qWait(200);
    // One frame for the 300 batches; a late frame of showing on a busy machine may add one more.
    EXPECT_LE(waterfall.frames - before, 2);
    // All 300 points have arrived, but without sweepEnded() the row is still live.
    EXPECT_TRUE(waterfall.model().hasLiveRow());

    // With the chart's frame the armed repaint is made at once, and not again by its own timer.
    const int beforeChartFrame = waterfall.frames;
    store.AddPoint(-40.0, QV::AccumulationContext{0, 300'000'000});
    waterfall.readingsArrived();
    waterfall.refreshNow();
    QTRY_VERIFY_WITH_TIMEOUT(waterfall.frames > beforeChartFrame, 30000);
    // Waits several refresh intervals, so that a timer refreshNow() had left armed would show up
    // as a second frame.
    QTest::qWait(4 * QV::Waterfall::kRefreshIntervalMs);
    EXPECT_EQ(waterfall.frames, beforeChartFrame + 1);
}

} // namespace
