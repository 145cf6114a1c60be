/*
 * Checks that a chart which repaints only part of itself ends up with the same picture as one
 * drawn from nothing. Each case draws a Scene, changes it, and draws it again on the same chart.
 * The result is compared pixel by pixel with a new chart showing the changed scene, and with the
 * picture before the change. The repainted region must be small and must cover each pixel that
 * changed.
 */
#include "sweep/TraceStore.h"
#include "ui/chart/SpectrumChart.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

int FloorLevel()
{
    return 16384; // -50 dB before the scene's own levels
}

// A paced run's chart between two frames: a jagged floor, three peak markers with labels, M1, the
// annotation and, when asked, the hold overlays with their legend and the occupied band's edges.
struct Scene {
    QV::TraceStore store;
    // The chart gets the addresses of these two vectors, so they are changed in place and must
    // outlive the chart.
    std::vector<double> maxHold;
    std::vector<double> minHold;
    bool holds = false;
    std::optional<QV::PlacedMarker> m1 = QV::PlacedMarker{180.0, -40.0, QStringLiteral("M1 180MHz -40.00dB")};
    std::optional<std::pair<double, double>> edges;
    QString annotation = QStringLiteral("RBW auto  Att auto  300 pts");

    Scene()
    {
        store.SetPoints(300, 100'000'000, 200'000'000, false, &FloorLevel);
        // The floor runs from -80 to -72 in a repeating pattern of nine levels, so a shift of the
        // trace by a few points would show in the pixels.
        for (std::size_t i = 0; i < store.Measurement.points.size(); ++i)
            store.Measurement.points[i].y = -80.0 + static_cast<double>(i % 9);
        // The holds enclose the floor from both sides. The markers set next rise above the upper
        // one, as they do not go through readings().
        maxHold.assign(300, -60.0);
        minHold.assign(300, -100.0);
        for (int i : {60, 150, 240})
            mark(i, -30.0);
    }
    void mark(int i, double level)
    {
        QV::TracePoint &p = store.Measurement.points[static_cast<std::size_t>(i)];
        p.y = level;
        p.markerStyle = QV::MarkerStyle::Cross;
        p.markerSize = 8;
        p.label = QStringLiteral("%1MHz : %2dB").arg(p.x).arg(level, 0, 'f', 2);
        // The points were written directly and not through AddPoint, so the store has to be told.
        // relabel and unmark end the same way.
        store.touch();
    }
    // A sweep's end names the marker anew; its level stays.
    void relabel(int i, const QString &text)
    {
        store.Measurement.points[static_cast<std::size_t>(i)].label = text;
        store.touch();
    }
    void unmark(int i)
    {
        // Only the cross and label go; the level stays, so the trace itself does not change here.
        QV::TracePoint &p = store.Measurement.points[static_cast<std::size_t>(i)];
        p.markerStyle = QV::MarkerStyle::None;
        p.label.clear();
        store.touch();
    }
    // Readings from point `from` on, as a sweep hands them over.
    void readings(int from, int count, double level)
    {
        // Sets the place where AddPoint stores next; each call moves it on by one.
        store.measurement = from;
        QV::AccumulationContext ctx{100'000'000, 200'000'000};
        for (int k = 0; k < count; ++k) {
            // The index must be read before AddPoint moves it, or the holds below would be updated
            // one point too far.
            const auto i = static_cast<std::size_t>(store.measurement);
            // Every second reading is 7 dB lower, which gives the new stretch a jagged line of its
            // own.
            const double y = level + (k % 2 == 0 ? 0.0 : -7.0);
            store.AddPoint(y, ctx);
            maxHold[i] = std::max(maxHold[i], y);
            // In the hold case, readings of -110 and -117 pull the lower hold down from -100,
            // while the upper one stays at -60.
            minHold[i] = std::min(minHold[i], y);
        }
    }
    // The holds are given once; readings reach them as they reach the trace.
    void show(QV::SpectrumChart &chart, bool first = false)
    {
        if (first)
            chart.setHoldOverlays(holds ? &maxHold : nullptr, holds ? &minHold : nullptr);
        chart.setManualMarkers(m1, std::nullopt);
        chart.setBandEdges(edges);
        chart.setAnnotation(annotation);
        // The chart is told of new trace data before the refresh, so the refresh has it to draw.
        chart.traceChanged();
        chart.refresh();
    }
    QImage freshPicture()
    {
        // A new chart has no earlier frame to build on. Its size and ranges must equal those set
        // in the test, or the pixels could not be compared.
        QV::SpectrumChart chart;
        chart.resize(1000, 600);
        chart.setTraceStore(&store);
        chart.setXRange(100.0, 200.0, false);
        chart.setYRange(0.0, -120.0);
        show(chart, true);
        return chart.grab().toImage();
    }
};

struct FrameCase {
    const char *name;
    std::function<void(Scene &)> setUp;  // before the first frame
    std::function<void(Scene &)> change; // what the next frame shows
};

// The columns a frame repaints, summed over its bands.
int RepaintedColumns(const QRegion &region)
{
    int columns = 0;
    for (const QRect &r : region)
        columns += r.width();
    return columns;
}

TEST(ChartPartialFrame, MovingMarkersLabelsAndNotesRedrawTheirColumnsAsAWholeFrameWould)
{
    const auto nothing = [](Scene &) {};
    const FrameCase cases[] = {
        {"readings pass under a peak marker: its cross and label move with the level", nothing,
         [](Scene &s) { s.readings(140, 20, -45.0); }},
        {"readings that rise above the axis hide the marker's label", nothing,
         [](Scene &s) { s.readings(145, 10, 20.0); }},
        {"readings beside a label reach it", nothing, [](Scene &s) { s.readings(154, 12, -70.0); }},
        {"a sweep's end relabels the markers in place", nothing,
         [](Scene &s) {
             for (int i : {60, 150, 240})
                 s.relabel(i, QStringLiteral("peak %1 : -29.87dB").arg(i));
         }},
        {"a marker goes to another peak", nothing,
         [](Scene &s) {
             // Both places have to be repainted: the old one to remove the cross and label, the
             // new one to draw them.
             s.unmark(240);
             s.mark(200, -35.0);
         }},
        {"the annotation changes", nothing, [](Scene &s) { s.annotation += QStringLiteral("  0.15 s"); }},
        {"M1 moves", nothing,
         [](Scene &s) {
             s.m1 = QV::PlacedMarker{120.0, -70.0, QStringLiteral("M1 120MHz -70.00dB")};
         }},
        {"the occupied band's edges appear", nothing,
         [](Scene &s) {
             // The edges lie 2 MHz apart on an axis of 100 MHz, so only a narrow strip should need
             // repainting.
             s.edges = std::pair{170.0, 172.0};
         }},
        {"readings reach the hold legend", [](Scene &s) { s.holds = true; },
         [](Scene &s) { s.readings(0, 20, -110.0); }},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the chart and so destroyed after it, as the chart points into the
        // scene's store and holds.
        Scene scene;
        c.setUp(scene);
        QV::SpectrumChart chart;
        chart.resize(1000, 600);
        chart.setTraceStore(&scene.store);
        chart.setXRange(100.0, 200.0, false);
        chart.setYRange(0.0, -120.0);
        scene.show(chart, true);
        // This grab makes the first, complete frame, which the partial one then builds on.
        const QImage before = chart.grab().toImage();

        c.change(scene);
        scene.show(chart);
        const QImage after = chart.grab().toImage();
        const QRegion repainted = chart.lastFrameRegion();

        // The frame must touch less than half of the axis width. Without this limit, a chart that
        // always redrew everything would pass the pixel checks.
        EXPECT_LT(RepaintedColumns(repainted) * 2, chart.axisRect()->width()) << "a frame of a few columns";
        const QImage whole = scene.freshPicture();
        // The loops read each picture at the same coordinates, so unequal sizes must end the test
        // here.
        ASSERT_EQ(after.size(), whole.size());
        int unlike = 0;
        int outside = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                unlike += after.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
                // Counts pixels that changed although the chart did not report their place as
                // repainted.
                outside +=
                    after.pixel(x, y) != before.pixel(x, y) && !repainted.contains(QPoint(x, y)) ? 1 : 0;
            }
        }
        EXPECT_EQ(unlike, 0) << "pixels unlike a whole redraw's";
        EXPECT_EQ(outside, 0) << "changed pixels the frame did not repaint";
        // If a change had no visible effect, both counts would be zero for no good reason, so the
        // pictures must differ.
        EXPECT_NE(after, before) << "the change shows";
    }
}

} // namespace
