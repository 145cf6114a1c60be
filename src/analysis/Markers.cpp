/*
 * Puts labelled crosses on trace points, takes them off again, and finds a marker slot by
 * frequency. AddMarker chooses the reference point and the source of the levels, then leaves the
 * wording to MarkerLabel. FindPeak goes by the slot list alone and does not look at labels or
 * styles, so adding or deleting a marker here does not change what it finds.
 */
#include "analysis/Markers.h"

#include "core/NumberFormat.h"
#include "sweep/FrequencyRange.h"

namespace QV {

namespace {

bool IsPoint(const TraceStore &store, int pi)
{
    return pi >= 0 && pi < store.size();
}

} // namespace

QString MarkerLabel(const TracePoint &point, const TracePoint *reference, int mPoints,
                    const MarkerFormat &format, const QString &levelUnit)
{
    double f = roundFreq(point.x, format.spanHz, mPoints);
    double level = point.y;
    QString unit = levelUnit;
    QString sign;
    // The two difference settings act independently: with just the level one set, a point at -30
    // against a reference at -10 reads -20.00dBc beside its absolute frequency.
    if (reference && format.deltaLevel) {
        level = point.y - reference->y;
        unit = QStringLiteral("dBc");
    }
    if (reference && format.deltaFrequency) {
        // Both frequencies are rounded in the same way before the subtraction, so the difference
        // agrees with the rounded values rather than with the raw ones.
        f -= roundFreq(reference->x, format.spanHz, mPoints);
        if (f >= 0) {
            sign = QStringLiteral("+");
        } else {
            sign = QStringLiteral("-");
            f = -f;
        }
    }
    return sign + FormatGeneral(f, format.locale) + QStringLiteral("MHz : ") +
           FormatFixed(level, 2, format.locale) + unit;
}

void AddMarker(TraceStore &store, int pi, int pMax, const MarkerFormat &format, const MarkerLevels &shown)
{
    if (!IsPoint(store, pi)) {
        return;
    }
    const TracePoint *reference = nullptr;
    // Without a valid reference other than the point itself, the pointer stays null and the label
    // is absolute.
    if (pi != pMax && IsPoint(store, pMax)) {
        reference = &store.Measurement.points[static_cast<std::size_t>(pMax)];
    }
    TracePoint &point = store.Measurement.points[static_cast<std::size_t>(pi)];
    // Levels of any other count, including none, cannot be matched to the points by index, so the
    // points' own levels are used.
    if (shown.levels.size() == store.Measurement.points.size()) {
        // The label reads the shown levels: copies of the two points carry them.
        const TracePoint at{point.x, shown.levels[static_cast<std::size_t>(pi)], {}, MarkerStyle::None, 0};
        TracePoint atReference;
        if (reference)
            atReference = {
                reference->x, shown.levels[static_cast<std::size_t>(pMax)], {}, MarkerStyle::None, 0};
        point.label = MarkerLabel(at, reference ? &atReference : nullptr, store.mPoints, format, shown.unit);
    } else {
        point.label = MarkerLabel(point, reference, store.mPoints, format, shown.unit);
    }
    point.markerSize = 8;
    point.markerStyle = MarkerStyle::Cross;
    store.touch();
}

void DeleteMarker(TraceStore &store, int pi)
{
    if (!IsPoint(store, pi)) {
        return;
    }
    TracePoint &point = store.Measurement.points[static_cast<std::size_t>(pi)];
    point.label.clear();
    point.markerStyle = MarkerStyle::None;
    store.touch();
}

int FindPeak(const TraceStore &store, double freq, double fracWidth)
{
    const auto &points = store.Measurement.points;
    if (points.empty()) {
        return -1;
    }
    // On a trace from 100 to 200 MHz a fraction of 0.02 gives w = 2, so a search at 150 accepts
    // 148 to 152 without the ends. A trace with no extent gives w = 0 and nothing can match.
    const double w = (points.back().x - points.front().x) * fracWidth;
    for (int s = 0; s < TraceStore::psmax; ++s) {
        const int pi = store.ps[static_cast<std::size_t>(s)];
        if (pi < 0) {
            return -1; // the occupied slots form an unbroken run from slot 0
        }
        if (!IsPoint(store, pi)) {
            continue;
        }
        const double x = points[static_cast<std::size_t>(pi)].x;
        if (freq - w < x && x < freq + w) {
            // The result is a slot, not a point index, so a caller goes through store.ps to reach
            // the point. The first slot in the window wins, even if a later one is closer to freq.
            return s;
        }
    }
    return -1;
}

} // namespace QV
