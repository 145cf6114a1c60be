/*
 * Turns a limit line into a drawable polyline: each of its points is kept, with its level
 * converted to the shown unit, and a segment that would bend on a linear axis gets interpolated
 * points in between.
 */
#include "ui/chart/LimitPolyline.h"

#include "ui/chart/SpectrumChart.h"

namespace QV {

namespace {

constexpr int kPiecesPerCurvedSegment = 24;

} // namespace

ChartLimit LimitPolyline(const LimitLine &line, LevelUnit shownUnit, bool logAxis)
{
    ChartLimit out;
    out.name = line.name;
    out.color = QColor(line.color);
    const auto add = [&](double mhz, double level) {
        out.x.push_back(mhz);
        out.y.push_back(Convert(level, line.unit, shownUnit));
    };
    const bool curved = line.logFrequency && !logAxis;
    for (std::size_t k = 0; k < line.points.size(); ++k) {
        const TablePoint &b = line.points[k];
        if (curved && k > 0) {
            const TablePoint &a = line.points[k - 1];
            // Vertical steps, level segments and starts at or below 0 MHz, which have no
            // logarithm, keep just their end points.
            if (b.mhz > a.mhz && a.mhz > 0 && a.value != b.value) {
                std::size_t cursor = 0;
                // Inner points only, as the ends are added themselves: 100 to 124 MHz gives 101 to
                // 123.
                for (int i = 1; i < kPiecesPerCurvedSegment; ++i) {
                    const double mhz = a.mhz + (b.mhz - a.mhz) * i / kPiecesPerCurvedSegment;
                    if (const std::optional<double> level = line.limitAt(mhz, logAxis, cursor))
                        add(mhz, *level);
                }
            }
        }
        add(b.mhz, b.value);
    }
    return out;
}

} // namespace QV
