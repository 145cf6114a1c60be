/*
 * Holds frequency points in ascending order and interpolates between them. The constructor's sort
 * is what lets a lookup return the end values early and walk forward from a cursor the caller
 * keeps between calls.
 */
#include "analysis/CorrectionTable.h"

#include <algorithm>

namespace QV {

CorrectionTable::CorrectionTable(QString name, std::vector<TablePoint> points)
    : name_(std::move(name)), points_(std::move(points))
{
    std::stable_sort(points_.begin(), points_.end(),
                     [](const TablePoint &a, const TablePoint &b) { return a.mhz < b.mhz; });
}

std::optional<CorrectionTable> CorrectionTable::parse(const QString &name, const QString &text,
                                                      QString *error)
{
    TableParse parsed = ParseFrequencyTable(text);
    // A text of only blank lines, comments or a header parses without a bad line, yet has nothing
    // to interpolate.
    if (parsed.badLine == 0 && parsed.points.empty()) {
        parsed.badLine = 1;
        parsed.error = QStringLiteral("Line 1: the table has no points");
    }
    if (parsed.badLine > 0) {
        if (error)
            *error = parsed.error;
        return std::nullopt;
    }
    return CorrectionTable(name, std::move(parsed.points));
}

double CorrectionTable::valueAt(double mhz) const
{
    std::size_t cursor = 0;
    return valueAt(mhz, cursor);
}

double CorrectionTable::valueAt(double mhz, std::size_t &cursor) const
{
    if (points_.empty())
        return 0.0;
    if (mhz <= points_.front().mhz)
        return points_.front().value;
    if (mhz >= points_.back().mhz)
        return points_.back().value;
    // A cursor past the frequency, or left over from a longer table, starts again from the front.
    if (cursor + 1 >= points_.size() || points_[cursor].mhz > mhz)
        cursor = 0;
    // This stops before the end because mhz is below the last point.
    while (points_[cursor + 1].mhz < mhz)
        ++cursor;
    const TablePoint &a = points_[cursor];
    const TablePoint &b = points_[cursor + 1];
    if (b.mhz == a.mhz)
        return b.value;
    // With points (100, 1) and (200, 3), 150 MHz gives 1 + 2 * 50 / 100 = 2.
    return a.value + (b.value - a.value) * (mhz - a.mhz) / (b.mhz - a.mhz);
}

} // namespace QV
