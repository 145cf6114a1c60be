#include "TraceFixture.h"

#include "analysis/MarkerRows.h"

#include <gtest/gtest.h>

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
    const auto rows = BuildMarkerRows(SweptTrace({2, 8, 5}), ManualMarkers{});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Cells(rows[0]), QStringList({"1", "102.000000", "-10.50", "", ""}));
    EXPECT_EQ(Cells(rows[1]), QStringList({"2", "108.000000", "-20.00", "6.000000", "-9.50"}));
    EXPECT_EQ(Cells(rows[2]), QStringList({"3", "105.000000", "-30.25", "3.000000", "-19.75"}));
    EXPECT_EQ(rows[1].hz, 108'000'000);
    EXPECT_EQ(Cells(rows[2], QLocale(QLocale::German)),
              QStringList({"3", "105,000000", "-30,25", "3,000000", "-19,75"}));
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
    EXPECT_EQ(rows[1].name, "2");
    EXPECT_DOUBLE_EQ(rows[1].mhz, 108.0);
}

TEST(MarkerRows, ManualMarkersFollowThePeakMarkers)
{
    const TraceStore store = SweptTrace({2});
    ManualMarkers manual;
    manual.place(2, 105.2);
    manual.updateLevels(store);
    auto rows = BuildMarkerRows(store, manual);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Cells(rows[1]), QStringList({"M2", "105.200000", "-30.25", "3.200000", "-19.75"}));

    // Without a peak marker M1 is the first row and M2 is given against it.
    manual.place(1, 102.0);
    manual.updateLevels(store);
    rows = BuildMarkerRows(SweptTrace({}), manual);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Cells(rows[0]), QStringList({"M1", "102.000000", "-10.50", "", ""}));
    EXPECT_EQ(Cells(rows[1]), QStringList({"M2", "105.200000", "-30.25", "3.200000", "-19.75"}));
}

TEST(MarkerRows, CopyTextHasAHeaderAndTheSelectedRowsInPointDecimals)
{
    ManualMarkers manual;
    manual.place(1, 104.0);
    const TraceStore store = SweptTrace({2, 8});
    manual.updateLevels(store);
    const auto rows = BuildMarkerRows(store, manual);
    ASSERT_EQ(rows.size(), 3u);

    const QString header = "Marker\tFrequency (MHz)\tLevel (dB)\tDelta (MHz)\tDelta (dB)\n";
    const std::vector<int> selected{0, 2, 7, -1};
    EXPECT_EQ(MarkerCopyText(rows, selected), header + "1\t102.000000\t-10.50\t\t\n"
                                                       "M1\t104.000000\t-100.00\t2.000000\t-89.50\n");
    EXPECT_EQ(MarkerCopyText(rows, {}), header);

    // The user's locale does not reach the clipboard.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));
    const std::vector<int> second{1};
    EXPECT_EQ(MarkerCopyText(rows, second), header + "2\t108.000000\t-20.00\t6.000000\t-9.50\n");
    QLocale::setDefault(saved);
}

} // namespace
} // namespace QV
