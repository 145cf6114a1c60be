/*
 * Exercises two hand-placed markers from placement to zoom. Placing stores a frequency in MHz and
 * leaves the level NaN; updateLevels then reads the nearest trace point, so it must run after a
 * placement or a new sweep before the texts show current levels. Dropping and zooming work on
 * whole Hz and need no trace. The traces are small and evenly spaced, so the expected points and
 * differences can be worked out by hand.
 */
#include "TraceFixture.h"

#include "analysis/ManualMarkers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace QV {
namespace {

using fixture::MakeTrace;

TEST(ManualMarkers, PlaceAndRemove)
{
    ManualMarkers markers;
    EXPECT_TRUE(markers.empty());
    markers.place(1, 100.5);
    markers.place(3, 101.0); // only M1 and M2 exist
    markers.place(0, 101.0);
    ASSERT_TRUE(markers.marker(1));
    EXPECT_DOUBLE_EQ(markers.marker(1)->mhz, 100.5);
    // No trace has been read yet, so the marker exists without a level; code that shows levels
    // must expect this state.
    EXPECT_TRUE(std::isnan(markers.marker(1)->level));
    EXPECT_FALSE(markers.marker(2));
    EXPECT_FALSE(markers.marker(3));

    markers.place(1, 102.0); // placing again moves it
    EXPECT_DOUBLE_EQ(markers.marker(1)->mhz, 102.0);
    markers.place(2, 103.0);
    markers.removeAll();
    EXPECT_TRUE(markers.empty());
    EXPECT_FALSE(markers.marker(1));
    EXPECT_FALSE(markers.marker(2));
}

TEST(ManualMarkers, LevelIsReadAtTheNearestPoint)
{
    // Points at 100, 101, 102, 103 MHz.
    const TraceStore store = MakeTrace({-10.0, -20.0, -30.0, -40.0}, 100.0, 1.0);
    // With 1 MHz between points, 100.5 is equally far from points 0 and 1 and must give 0, while
    // 100.6 gives 1. A frequency off the trace takes the end point on its side.
    const struct {
        double mhz;
        int point;
    } cases[] = {
        {100.0, 0}, {100.4, 0}, {100.5, 0}, // a tie goes to the lower index
        {100.6, 1}, {102.9, 3}, {50.0, 0},  // before the first point
        {500.0, 3},                         // after the last
    };
    for (const auto &c : cases) {
        ManualMarkers markers;
        markers.place(2, c.mhz);
        markers.updateLevels(store);
        ASSERT_TRUE(markers.marker(2));
        EXPECT_EQ(markers.marker(2)->point, c.point) << c.mhz;
        EXPECT_DOUBLE_EQ(markers.marker(2)->level, store.Measurement.points[c.point].y) << c.mhz;
    }
}

TEST(ManualMarkers, EveryUpdateReadsTheNewSweepAndAnEmptyTraceHasNoLevel)
{
    TraceStore store = MakeTrace({-10.0, -20.0}, 100.0, 1.0);
    ManualMarkers markers;
    markers.place(1, 101.0);
    markers.updateLevels(store);
    EXPECT_DOUBLE_EQ(markers.marker(1)->level, -20.0);
    store.Measurement.points[1].y = -5.0;
    markers.updateLevels(store);
    EXPECT_DOUBLE_EQ(markers.marker(1)->level, -5.0);

    store.Clear();
    markers.updateLevels(store);
    ASSERT_TRUE(markers.marker(1));
    // An empty trace leaves the marker in place but without a point; -1 must not be used as an
    // index.
    EXPECT_EQ(markers.marker(1)->point, -1);
    EXPECT_TRUE(std::isnan(markers.marker(1)->level));
}

TEST(ManualMarkers, LabelsAndDifference)
{
    const TraceStore store = MakeTrace({-20.25, -23.5, -17.0}, 100.0, 0.05);
    ManualMarkers markers;
    markers.place(1, 100.0);
    EXPECT_EQ(markers.label(2, QLocale::c()), QString());
    // The difference needs both markers, so M1 alone gives empty text.
    EXPECT_EQ(markers.deltaText(QLocale::c()), QString());
    EXPECT_EQ(markers.label(1, QLocale::c()), "M1 100MHz : NaNdB");

    // At 0.05 MHz per point, 100.1 MHz is point 2 with -17.00 dB, and -17.00 - (-20.25) gives the
    // 3.25 dB expected below.
    markers.place(2, 100.1);
    markers.updateLevels(store);
    EXPECT_EQ(markers.label(1, QLocale::c()), "M1 100MHz : -20.25dB");
    EXPECT_EQ(markers.label(2, QLocale::c()), "M2 100.1MHz : -17.00dB");
    // Taken in whole Hz, so the difference is not 0.0999999999999943.
    EXPECT_EQ(markers.deltaText(QLocale::c()), "M2-M1 +0.1MHz : 3.25dB");
    const QLocale german(QLocale::German);
    EXPECT_EQ(markers.label(2, german), "M2 100,1MHz : -17,00dB");

    // 99.5 MHz lies before the trace, so M2 reads point 0 as M1 does and the levels differ by 0.00
    // dB. The frequency difference still uses the placed 99.5 MHz, not the point's 100 MHz.
    markers.place(2, 99.5);
    markers.updateLevels(store);
    EXPECT_EQ(markers.deltaText(QLocale::c()), "M2-M1 -0.5MHz : 0.00dB");
    EXPECT_EQ(markers.deltaText(german), "M2-M1 -0,5MHz : 0,00dB");
}

TEST(ManualMarkers, ANewRangeDropsTheMarkersOutsideIt)
{
    // Both limits are inclusive: M1 at 100'000'000 Hz survives a lower limit of that value and is
    // dropped when the limit is 1 Hz higher.
    const struct {
        std::string name;
        std::int64_t minHz, maxHz;
        bool m1, m2, dropped;
    } cases[] = {
        {"BothInside", 90'000'000, 110'000'000, true, true, false},
        {"EndsAreInside", 100'000'000, 105'000'000, true, true, false},
        {"M1Below", 100'000'001, 110'000'000, false, true, true},
        {"M2Above", 90'000'000, 104'999'999, true, false, true},
        {"BothOutside", 200'000'000, 300'000'000, false, false, true},
    };
    for (const auto &c : cases) {
        ManualMarkers markers;
        markers.place(1, 100.0);
        markers.place(2, 105.0);
        EXPECT_EQ(markers.dropOutside(c.minHz, c.maxHz), c.dropped) << c.name;
        EXPECT_EQ(markers.marker(1).has_value(), c.m1) << c.name;
        EXPECT_EQ(markers.marker(2).has_value(), c.m2) << c.name;
    }
}

TEST(ManualMarkers, ZoomSelectedSpansBothMarkers)
{
    // In OddSpan the markers are 1 Hz apart. The span becomes 2 around 100'000'001, so the range
    // runs from 100'000'000 to 100'000'002 Hz.
    const struct {
        std::string name;
        double m1, m2;
        std::int64_t center, span;
    } cases[] = {
        {"InOrder", 100.0, 110.0, 105'000'000, 10'000'000},
        {"Reversed", 110.0, 100.0, 105'000'000, 10'000'000},
        // An odd span is made even, so center -/+ span / 2 still holds both markers.
        {"OddSpan", 100.0, 100.000001, 100'000'001, 2},
        {"BelowZero", -10.0, 10.0, 0, 20'000'000},
    };
    for (const auto &c : cases) {
        ManualMarkers markers;
        markers.place(1, c.m1);
        markers.place(2, c.m2);
        const ZoomSelection zoom = markers.zoomSelected();
        EXPECT_FALSE(zoom.refusal) << c.name;
        EXPECT_EQ(zoom.centerHz, c.center) << c.name;
        EXPECT_EQ(zoom.spanHz, c.span) << c.name;
        // The new range keeps both markers.
        EXPECT_FALSE(markers.dropOutside(zoom.centerHz - zoom.spanHz / 2, zoom.centerHz + zoom.spanHz / 2))
            << c.name;
    }
}

TEST(ManualMarkers, ZoomSelectedIsRefusedWithoutTwoDistinctMarkers)
{
    ManualMarkers markers;
    const auto refusal = [&] { return markers.zoomSelected().refusal; };
    ASSERT_TRUE(refusal());
    EXPECT_EQ(refusal()->caption, "Zoom Selected");
    EXPECT_EQ(refusal()->text, "Place markers M1 and M2 before zooming");
    markers.place(2, 100.0);
    ASSERT_TRUE(refusal());
    EXPECT_EQ(refusal()->text, "Place markers M1 and M2 before zooming");
    // Both markers now exist but would span 0 Hz, which gets a refusal text of its own.
    markers.place(1, 100.0);
    ASSERT_TRUE(refusal());
    EXPECT_EQ(refusal()->text, "Place markers M1 and M2 at different frequencies before zooming");
}

TEST(ManualMarkers, NearestHzRoundsAndSaturates)
{
    EXPECT_EQ(NearestHz(100.000001), 100'000'001);
    // -0.0000004 MHz is -0.4 Hz, which rounds to 0. NaN also gives 0, and huge values stop at
    // 10^18 on either side, which still fits a 64-bit integer.
    EXPECT_EQ(NearestHz(-0.0000004), 0);
    EXPECT_EQ(NearestHz(std::nan("")), 0);
    EXPECT_EQ(NearestHz(1e300), 1'000'000'000'000'000'000);
    EXPECT_EQ(NearestHz(-1e300), -1'000'000'000'000'000'000);
}

} // namespace
} // namespace QV
