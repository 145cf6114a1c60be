#pragma once

#include <QRect>
#include <QString>

#include <span>
#include <vector>

namespace QV {

// Pixel columns left .. right (inclusive, widget coordinates).
struct ColumnSpan {
    int left = 0;
    int right = -1;

    int width() const { return right - left + 1; }
    bool operator==(const ColumnSpan &) const = default;
};

// Something the chart draws over the traces (a marker, its label, the legend): where its pixels
// may lie and what it shows. `id` tells the same thing apart from frame to frame.
struct ChartDecoration {
    quintptr id = 0;
    QRect box; // widget coordinates, its smoothing included
    QString content;
    // Drawn smoothed, so that its pixels at a band's edge would differ from a whole frame's: a
    // band takes it whole. A picture copied in whole pixels may be cut anywhere.
    bool smoothed = true;

    bool operator==(const ChartDecoration &) const = default;
};

// The columns a frame must redraw so that its pixels are those of a whole redraw: the `changed`
// ones, the old and the new box of every decoration that moved, changed, came or went, and the
// whole box of every smoothed decoration those columns reach (within `reach` pixels), since a
// band's edge must not cut through smoothed drawing. Both lists are sorted by id. Sorted, without
// overlaps.
std::vector<ColumnSpan> DirtyColumns(std::vector<ColumnSpan> changed, std::span<const ChartDecoration> before,
                                     std::span<const ChartDecoration> now, int reach);

} // namespace QV
