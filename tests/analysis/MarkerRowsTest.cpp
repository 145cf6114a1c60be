/*
 * Checks how peak markers held in a trace and hand-placed markers become table rows, cell texts
 * and clipboard text. SweptTrace imitates a finished search; BuildMarkerRows then puts peak rows
 * before manual ones and gives differences against the first row. Manual markers need updateLevels
 * before the rows are built, since their level is read there. The last suite tests the
 * interpolation on its own with uneven neighbours.
 */
#include "TraceFixture.h"

#include "analysis/MarkerRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QV {
namespace {

using fixture::Floor;
using fixture::MakeTrace;

// A sweep over 100 .. 109 MHz whose search drew markers on the points in `order`, in slot order.
TraceStore SweptTrace(const std::vector<int> &order)
{
    TraceStore store = MakeTrace(Floor(10, {{2, -10.5}, {5, -30.25}, {8, -20.0}}), 100.0, 1.0);
    for (std::size_t s = 0; s < order.size(); ++s) {
        // Slot and marker style are set together because a filled slot without a drawn marker
        // gives no row.
        store.ps[s] = order[s];
        store.Measurement.points[static_cast<std::size_t>(order[s])].markerStyle = MarkerStyle::Cross;
    }
    return store;
}

QStringList Cells(const MarkerRow &row, const QLocale &locale = QLocale::c())
{
    const auto cells = MarkerRowTexts(row, locale);
    return QStringList(cells.begin(), cells.end());
}

TEST(MarkerRows, PeakMarkersInSlotOrderWithTheirDifferenceToMarkerOne)
{
    // Row 2 is 108 MHz at -20.00 dB, so it shows 108 - 102 = 6 MHz and -20 - (-10.5) = -9.50 dB.
    // The peaks have equal neighbours, so their interpolated values equal the measured ones.
    const auto rows = BuildMarkerRows(SweptTrace({2, 8, 5}), ManualMarkers{});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Cells(rows[0]), QStringList({"1", "102.000000", "-10.50", "", "", "102.000000", "-10.50"}));
    EXPECT_EQ(Cells(rows[1]),
              QStringList({"2", "108.000000", "-20.00", "6.000000", "-9.50", "108.000000", "-20.00"}));
    EXPECT_EQ(Cells(rows[2]),
              QStringList({"3", "105.000000", "-30.25", "3.000000", "-19.75", "105.000000", "-30.25"}));
    EXPECT_EQ(rows[1].hz, 108'000'000);
    EXPECT_EQ(Cells(rows[2], QLocale(QLocale::German)),
              QStringList({"3", "105,000000", "-30,25", "3,000000", "-19,75", "105,000000", "-30,25"}));
}

TEST(MarkerRows, OnlyMarkersTheChartDraws)
{
    // Slots filled by a search that drew nothing (a bad marker count) give no rows.
    TraceStore undrawn = SweptTrace({});
    undrawn.ps[0] = 2;
    undrawn.ps[1] = 8;
    EXPECT_TRUE(BuildMarkerRows(undrawn, ManualMarkers{}).empty());

    // A slot outside the trace is skipped; the first empty slot ends the run.
    TraceStore stale = SweptTrace({2, 8});
    stale.ps[1] = 40;
    stale.ps[2] = 8;
    stale.ps[4] = 5;
    const auto rows = BuildMarkerRows(stale, ManualMarkers{});
    ASSERT_EQ(rows.size(), 2u);
    // Names count the rows given, not the slots: point 8 stands in the third slot but is called 2,
    // because the slot before it holds 40 and the trace has just 10 points.
    EXPECT_EQ(rows[1].name, "2");
    EXPECT_DOUBLE_EQ(rows[1].mhz, 108.0);
}

TEST(MarkerRows, ManualMarkersFollowThePeakMarkers)
{
    const TraceStore store = SweptTrace({2});
    ManualMarkers manual;
    // The nearest point is point 5 at 105 MHz. Level and interpolation come from it, while the
    // frequency and its 3.2 MHz difference use the placed value.
    manual.place(2, 105.2);
    manual.updateLevels(store);
    auto rows = BuildMarkerRows(store, manual);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Cells(rows[1]),
              QStringList({"M2", "105.200000", "-30.25", "3.200000", "-19.75", "105.000000", "-30.25"}));

    // Without a peak marker M1 is the first row and M2 is given against it.
    manual.place(1, 102.0);
    manual.updateLevels(store);
    // This trace has the same levels but no drawn markers, so the levels read from `store` still
    // fit.
    rows = BuildMarkerRows(SweptTrace({}), manual);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Cells(rows[0]), QStringList({"M1", "102.000000", "-10.50", "", "", "102.000000", "-10.50"}));
    EXPECT_EQ(Cells(rows[1]),
              QStringList({"M2", "105.200000", "-30.25", "3.200000", "-19.75", "105.000000", "-30.25"}));
}

TEST(MarkerRows, CopyTextHasAHeaderAndTheSelectedRowsInPointDecimals)
{
    ManualMarkers manual;
    manual.place(1, 104.0);
    const TraceStore store = SweptTrace({2, 8});
    manual.updateLevels(store);
    const auto rows = BuildMarkerRows(store, manual);
    ASSERT_EQ(rows.size(), 3u);

    const QString header = "Marker\tFrequency (MHz)\tLevel (dB)\tDelta (MHz)\tDelta (dB)\tInterpolated "
                           "(MHz)\tInterpolated (dB)\n";
    // Indices 7 and -1 match none of the three rows and must be passed over.
    const std::vector<int> selected{0, 2, 7, -1};
    // The reference row keeps its empty difference cells so that the columns stay aligned. M1 lies
    // on the -100 dB floor, hence -100 - (-10.5) = -89.50 dB; its right neighbour is higher, so it
    // is not interpolated.
    EXPECT_EQ(MarkerCopyText(rows, selected),
              header + "1\t102.000000\t-10.50\t\t\t102.000000\t-10.50\n"
                       "M1\t104.000000\t-100.00\t2.000000\t-89.50\t104.000000\t-100.00\n");
    EXPECT_EQ(MarkerCopyText(rows, {}), header);

    // The user's locale does not reach the clipboard.
    const QLocale saved;
    // The default locale is process-wide and has to be restored below, or later tests could format
    // in German. The check in between is an EXPECT, so a failure there still reaches the restore.
    QLocale::setDefault(QLocale(QLocale::German));
    const std::vector<int> second{1};
    EXPECT_EQ(MarkerCopyText(rows, second),
              header + "2\t108.000000\t-20.00\t6.000000\t-9.50\t108.000000\t-20.00\n");
    QLocale::setDefault(saved);
}

struct InterpolationCase {
    std::string name;
    std::vector<double> levels; // at 100, 101, 102, ... MHz
    int point;
    double mhz;
    double level;
};

// A point with a higher neighbour, on a flat stretch or at either end of the trace comes back
// unchanged. In the last case the point ties with its right neighbour, which puts the vertex half
// a step on, at 101.5 MHz and -10 + 1.25 = -8.75 dB.
class Interpolation : public ::testing::TestWithParam<InterpolationCase> {};

TEST_P(Interpolation, VertexOfTheParabolaThroughThePointAndItsNeighbours)
{
    const InterpolationCase &c = GetParam();
    const TraceStore store = MakeTrace(c.levels, 100.0, 1.0);
    const InterpolatedPeak peak = InterpolatePeak(store.Measurement.points, c.point);
    EXPECT_NEAR(peak.mhz, c.mhz, 1e-12);
    EXPECT_NEAR(peak.level, c.level, 1e-12);
}

// y = -10 - 4 (x - 101.25)^2 at 100, 101, 102: -16.25, -10.25, -12.25 puts the vertex at
// 101.25 MHz, -10 dB; the mirror image at 100.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, Interpolation,
    ::testing::Values(
        InterpolationCase{"Symmetric", {-20, -10, -20}, 1, 101.0, -10.0},
        InterpolationCase{"RightOfThePoint", {-16.25, -10.25, -12.25}, 1, 101.25, -10.0},
        InterpolationCase{"LeftOfThePoint", {-12.25, -10.25, -16.25}, 1, 100.75, -10.0},
        InterpolationCase{"NoLocalMaximum", {-30, -20, -10}, 1, 101.0, -20.0},
        InterpolationCase{"Flat", {-20, -20, -20}, 1, 101.0, -20.0},
        InterpolationCase{"FirstPoint", {-10, -20, -30}, 0, 100.0, -10.0},
        InterpolationCase{"LastPoint", {-30, -20, -10}, 2, 102.0, -10.0},
        InterpolationCase{
            "HalfWayBetweenEqualNeighbours", {-20, -10, -10, -20}, 1, 101.5, -10.0 + 0.25 * 10.0 * 0.5}),
    [](const auto &param) { return param.param.name; });

} // namespace
} // namespace QV
