/*
 * Builds the marker table and its text forms from the peak slots of the trace and the manually
 * placed markers. BuildMarkerRows collects the rows through Row, which adds the interpolated peak,
 * and fills the differences once the first row is known. MarkerRowTexts formats a finished row
 * into cells, and MarkerCopyText joins such cells under the column titles.
 */
#include "analysis/MarkerRows.h"

#include "core/NumberFormat.h"

namespace QV {

namespace {

MarkerRow Row(QString name, double mhz, double level, const std::vector<TracePoint> &points, int point)
{
    MarkerRow row;
    row.name = std::move(name);
    row.mhz = mhz;
    row.level = level;
    row.hz = NearestHz(mhz);
    const InterpolatedPeak peak = InterpolatePeak(points, point);
    // A marker without a point (-1) shows its own frequency and level; the zeros InterpolatePeak
    // returns for that index are not used.
    row.interpolatedMHz = point >= 0 ? peak.mhz : mhz;
    row.interpolatedLevel = point >= 0 ? peak.level : level;
    return row;
}

} // namespace

InterpolatedPeak InterpolatePeak(const std::vector<TracePoint> &points, int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= points.size())
        return {};
    const TracePoint &p = points[static_cast<std::size_t>(i)];
    if (i == 0 || static_cast<std::size_t>(i) + 1 >= points.size())
        return {p.x, p.y};
    const TracePoint &left = points[static_cast<std::size_t>(i - 1)];
    const TracePoint &right = points[static_cast<std::size_t>(i + 1)];
    // For levels -12, -10, -11 the curvature is -3 and the offset 0.5 * (-1) / -3, about 0.17
    // spacings towards the higher right neighbour, with a peak level of about -9.96. The negated
    // comparison below also turns away a NaN curvature, and a zero one that would be divided by.
    const double curvature = left.y - 2.0 * p.y + right.y;
    // Only a point at least as high as both neighbours (and not on a flat) has a vertex near it.
    if (!(curvature < 0.0) || left.y > p.y || right.y > p.y)
        return {p.x, p.y};
    const double offset = 0.5 * (left.y - right.y) / curvature; // in spacings, within +-0.5
    // Half the distance between the two neighbours is the mean spacing, which turns the offset
    // into MHz.
    const double spacing = 0.5 * (right.x - left.x);
    return {p.x + offset * spacing, p.y - 0.25 * (left.y - right.y) * offset};
}

QStringList MarkerColumnTitles()
{
    return {QStringLiteral("Marker"),           QStringLiteral("Frequency (MHz)"),
            QStringLiteral("Level (dB)"),       QStringLiteral("Delta (MHz)"),
            QStringLiteral("Delta (dB)"),       QStringLiteral("Interpolated (MHz)"),
            QStringLiteral("Interpolated (dB)")};
}

std::vector<MarkerRow> BuildMarkerRows(const TraceStore &store, const ManualMarkers &manual)
{
    std::vector<MarkerRow> rows;
    const auto &points = store.Measurement.points;
    for (const int pi : store.ps) {
        if (pi < 0)
            break; // the occupied slots form an unbroken run from slot 0
        // An index past the end of the trace is skipped rather than ending the loop, because later
        // slots may still be usable.
        if (pi >= store.size())
            continue;
        const TracePoint &p = points[static_cast<std::size_t>(pi)];
        // A search refused for a bad marker count fills the slots but draws nothing.
        if (p.markerStyle != MarkerStyle::Cross)
            continue;
        // The number comes from the rows collected so far, not from the slot, so skipped slots
        // leave no gap in the numbering.
        rows.push_back(Row(QString::number(rows.size() + 1), p.x, p.y, points, pi));
    }
    for (int n = 1; n <= ManualMarkers::count; ++n) {
        if (const auto m = manual.marker(n))
            rows.push_back(Row(QStringLiteral("M%1").arg(n), m->mhz, m->level, points, m->point));
    }
    // This runs after both groups are in place, since the reference is whichever row came first.
    // Row 0 keeps its empty differences.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        rows[i].deltaMHz = rows[i].mhz - rows[0].mhz;
        rows[i].deltaDb = rows[i].level - rows[0].level;
    }
    return rows;
}

std::array<QString, kMarkerColumns> MarkerRowTexts(const MarkerRow &row, const QLocale &locale)
{
    auto optional = [&](const std::optional<double> &v, int decimals) {
        return v ? FormatFixed(*v, decimals, locale) : QString();
    };
    // The order of the cells must match MarkerColumnTitles, as the copied text pairs them by
    // position alone.
    return {row.name,
            FormatFixed(row.mhz, 6, locale),
            FormatFixed(row.level, 2, locale),
            optional(row.deltaMHz, 6),
            optional(row.deltaDb, 2),
            FormatFixed(row.interpolatedMHz, 6, locale),
            FormatFixed(row.interpolatedLevel, 2, locale)};
}

QString MarkerCopyText(std::span<const MarkerRow> rows, std::span<const int> selected)
{
    const QLocale c = QLocale::c();
    QString text = MarkerColumnTitles().join(QLatin1Char('\t')) + QLatin1Char('\n');
    // The title line is already in the text, so a selection without a valid index still yields the
    // titles.
    for (const int i : selected) {
        if (i < 0 || static_cast<std::size_t>(i) >= rows.size())
            continue;
        const auto cells = MarkerRowTexts(rows[static_cast<std::size_t>(i)], c);
        text += QStringList(cells.begin(), cells.end()).join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

} // namespace QV
