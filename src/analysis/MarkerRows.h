#pragma once

#include "analysis/ManualMarkers.h"
#include "sweep/TraceStore.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace QV {

// One row of the marker table: a peak marker ("1", "2", ... in the chart's order) or a placed
// marker ("M1", "M2"). Rows after the first carry their difference to the first row, which is
// marker 1, or M1 when the sweep drew no peak marker.
struct MarkerRow {
    QString name;
    double mhz = 0.0;
    double level = 0.0; // dB
    std::optional<double> deltaMHz;
    std::optional<double> deltaDb;
    std::int64_t hz = 0; // the frequency as whole Hz, what a double-click centres on
    // The peak between points: the vertex of the parabola through the row's point and its two
    // neighbours (in dB); the point's own values where it is no local maximum or has no neighbour.
    double interpolatedMHz = 0.0;
    double interpolatedLevel = 0.0;
};

inline constexpr int kMarkerColumns = 7;

struct InterpolatedPeak {
    double mhz = 0.0;
    double level = 0.0;
};
// The vertex of the parabola through point i of `points` and its neighbours, as for MarkerRow.
InterpolatedPeak InterpolatePeak(const std::vector<TracePoint> &points, int i);

// "Marker", "Frequency (MHz)", "Level (dB)", "Delta (MHz)", "Delta (dB)", "Interpolated (MHz)",
// "Interpolated (dB)".
QStringList MarkerColumnTitles();

// The peak markers drawn on Measurement (the occupied slots whose point carries a marker, in slot
// order), then M1 and M2 when placed, with the levels their last update read.
std::vector<MarkerRow> BuildMarkerRows(const TraceStore &store, const ManualMarkers &manual);

// The cells of a row as shown: frequencies with 6 decimals, levels with 2, empty delta cells on
// the first row, numbers in `locale` without digit grouping.
std::array<QString, kMarkerColumns> MarkerRowTexts(const MarkerRow &row, const QLocale &locale);

// The clipboard text of the rows at `selected` (in the order given; indices outside are skipped):
// the column titles, then one line per row, cells separated by tabs, lines ending in "\n". The
// numbers always use a decimal point and no grouping whatever the user's locale, so a
// spreadsheet reads them as numbers.
QString MarkerCopyText(std::span<const MarkerRow> rows, std::span<const int> selected);

} // namespace QV
