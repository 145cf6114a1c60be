/*
 * Keeps up to two placed frequency markers in a fixed array of optional slots and turns them into
 * labels, a difference text and a zoom range. Placing a marker stores just its frequency;
 * updateLevels must run before a level can be read, and the texts then use that stored level
 * without going back to the trace. Range checks, the frequency difference and the zoom range work
 * on whole Hz from NearestHz, so binary remainders of MHz values do not decide them.
 */
#include "analysis/ManualMarkers.h"

#include "core/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace QV {

namespace {

constexpr double kHzPerMHz = 1000000.0;

bool IsMarker(int n)
{
    return n >= 1 && n <= ManualMarkers::count;
}

std::size_t Slot(int n)
{
    return static_cast<std::size_t>(n - 1);
}

// The index of the point whose x is nearest to mhz, or -1 for an empty trace.
int NearestPoint(const std::vector<TracePoint> &points, double mhz)
{
    if (points.empty())
        return -1;
    // The binary search finds the first point with x >= mhz, which is why x must ascend. With
    // points at 100, 101 and 102, a marker at 100.4 gets 101 as above and 100 as below; 0.4 <= 0.6
    // then picks index 0.
    const auto above = std::lower_bound(points.begin(), points.end(), mhz,
                                        [](const TracePoint &p, double x) { return p.x < x; });
    // There is no point to the left here, and above - 1 would step before the first element.
    if (above == points.begin())
        return 0;
    if (above == points.end())
        return static_cast<int>(points.size()) - 1;
    const auto below = above - 1;
    const auto index = std::distance(points.begin(), below);
    return static_cast<int>(mhz - below->x <= above->x - mhz ? index : index + 1);
}

} // namespace

std::int64_t NearestHz(double mhz)
{
    const double hz = std::round(mhz * kHzPerMHz);
    // NaN has to leave before the clamp, which would pass it on to a cast that is undefined for
    // it. An infinity needs no such test, since the clamp brings it to the limit.
    if (std::isnan(hz))
        return 0;
    // Far inside the 64-bit range, so differences of two results never overflow.
    constexpr double limit = 1e18;
    return static_cast<std::int64_t>(std::clamp(hz, -limit, limit));
}

void ManualMarkers::place(int n, double mhz)
{
    if (!IsMarker(n))
        return;
    // A whole new marker replaces the old one, so a moved marker does not keep the level and point
    // index of its former place.
    markers_[Slot(n)] = ManualMarker{mhz};
}

void ManualMarkers::removeAll()
{
    markers_.fill(std::nullopt);
}

bool ManualMarkers::empty() const
{
    return std::none_of(markers_.begin(), markers_.end(), [](const auto &m) { return m.has_value(); });
}

std::optional<ManualMarker> ManualMarkers::marker(int n) const
{
    if (!IsMarker(n))
        return std::nullopt;
    return markers_[Slot(n)];
}

void ManualMarkers::updateLevels(const TraceStore &store)
{
    const auto &points = store.Measurement.points;
    for (auto &m : markers_) {
        if (!m)
            continue;
        m->point = NearestPoint(points, m->mhz);
        // An empty trace puts the level back to NaN, so no value from an earlier sweep lingers
        // beside point -1.
        m->level = m->point < 0 ? std::numeric_limits<double>::quiet_NaN()
                                : points[static_cast<std::size_t>(m->point)].y;
    }
}

bool ManualMarkers::dropOutside(std::int64_t minHz, std::int64_t maxHz)
{
    bool dropped = false;
    for (auto &m : markers_) {
        if (!m)
            continue;
        const std::int64_t hz = NearestHz(m->mhz);
        if (hz < minHz || hz > maxHz) {
            m.reset();
            dropped = true;
        }
    }
    return dropped;
}

QString ManualMarkers::label(int n, const QLocale &locale, const LevelReading &reading) const
{
    const auto m = marker(n);
    if (!m)
        return {};
    return QStringLiteral("M%1 ").arg(n) + FormatGeneral(m->mhz, locale) + QStringLiteral("MHz : ") +
           FormatFixed(reading(m->mhz, m->level), 2, locale) + reading.unit;
}

QString ManualMarkers::deltaText(const QLocale &locale, const LevelReading &reading) const
{
    const auto m1 = marker(1);
    const auto m2 = marker(2);
    if (!m1 || !m2)
        return {};
    // Whole Hz first, so 100.1 - 100 reads "0.1" and not the binary remainder.
    const std::int64_t dHz = NearestHz(m2->mhz) - NearestHz(m1->mhz);
    const QString sign = dHz >= 0 ? QStringLiteral("+") : QStringLiteral("-");
    const double dMHz = static_cast<double>(dHz < 0 ? -dHz : dHz) / kHzPerMHz;
    // Both levels are converted at their own frequency before the subtraction, so a conversion
    // that varies with frequency is part of the difference.
    return QStringLiteral("M2-M1 ") + sign + FormatGeneral(dMHz, locale) + QStringLiteral("MHz : ") +
           FormatFixed(reading(m2->mhz, m2->level) - reading(m1->mhz, m1->level), 2, locale) +
           QStringLiteral("dB");
}

// On refusal the center and span stay 0, so a caller has to look at refusal before using them.
ZoomSelection ManualMarkers::zoomSelected() const
{
    const QString caption = QStringLiteral("Zoom Selected");
    const auto m1 = marker(1);
    const auto m2 = marker(2);
    ZoomSelection zoom;
    if (!m1 || !m2) {
        zoom.refusal = UserMessage{caption, QStringLiteral("Place markers M1 and M2 before zooming"),
                                   MessageIcon::Information};
        return zoom;
    }
    const std::int64_t a = NearestHz(m1->mhz);
    const std::int64_t b = NearestHz(m2->mhz);
    // Equality is judged after rounding: two markers a fraction of a Hz apart can share one whole
    // Hz and are then refused as well.
    if (a == b) {
        zoom.refusal = UserMessage{
            caption, QStringLiteral("Place markers M1 and M2 at different frequencies before zooming"),
            MessageIcon::Information};
        return zoom;
    }
    const std::int64_t low = std::min(a, b);
    const std::int64_t high = std::max(a, b);
    // The range is center -/+ span / 2 in whole Hz, so an even span keeps both ends inside.
    std::int64_t span = high - low;
    // With markers at 100000000 and 100000003 Hz the span 3 becomes 4 and the center 100000002, so
    // the range ends at 100000004, one Hz past the upper marker.
    span += span % 2;
    zoom.spanHz = span;
    zoom.centerHz = low + span / 2;
    return zoom;
}

} // namespace QV
