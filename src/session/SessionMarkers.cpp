// The marker functions: a manual marker to a peak, and the center or top level to a marker.
#include "session/Session.h"

#include <algorithm>
#include <cmath>

namespace QV {

// Scans the whole trace, and the strict comparison lets the first of equal peaks win: levels -80,
// NaN, -40, -40 pick index 2. A trace of nothing but NaN has no peak and gives false.
bool Session::markerToPeak(int n)
{
    const auto &points = trace_.Measurement.points;
    int best = -1;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const double y = points[static_cast<std::size_t>(i)].y;
        // A NaN never wins the comparison, so a point without a reading is never the peak.
        if (best < 0 ? !std::isnan(y) : y > points[static_cast<std::size_t>(best)].y)
            best = i;
    }
    if (best < 0 || n < 1 || n > ManualMarkers::count)
        return false;
    placeManualMarker(n, points[static_cast<std::size_t>(best)].x);
    return true;
}

// Both searches need the candidates in ascending point order. With candidates 10, 40 and 90 and
// the marker on 40, right finds 90 through upper_bound, and left steps back from 40 to 10. At
// either end it returns false and the marker stays.
bool Session::markerToNextPeak(int n, bool right)
{
    const std::optional<ManualMarker> m = markers_.manual().marker(n);
    if (!m || m->point < 0)
        return false;
    const std::vector<int> &candidates = peakSearch_->candidates();
    int next = -1;
    if (right) {
        const auto it = std::upper_bound(candidates.begin(), candidates.end(), m->point);
        next = it == candidates.end() ? -1 : *it;
    } else {
        const auto it = std::lower_bound(candidates.begin(), candidates.end(), m->point);
        next = it == candidates.begin() ? -1 : *(it - 1);
    }
    // Candidates are kept by the peak search, so an index is checked against the present trace
    // before it is used.
    if (next < 0 || next >= trace_.size())
        return false;
    placeManualMarker(n, trace_.Measurement.points[static_cast<std::size_t>(next)].x);
    return true;
}

// Picks the highest candidate strictly below the marker's level, wherever it lies. From -30 with
// candidates at -50, -40 and -20 it goes to -40. Peaks exactly as high as the marker are passed
// over.
bool Session::markerToNextLowerPeak(int n)
{
    const std::optional<ManualMarker> m = markers_.manual().marker(n);
    if (!m || m->point < 0 || std::isnan(m->level))
        return false;
    const auto &points = trace_.Measurement.points;
    int next = -1;
    for (const int c : peakSearch_->candidates()) {
        if (c < 0 || c >= trace_.size() || c == m->point)
            continue;
        const double y = points[static_cast<std::size_t>(c)].y;
        if (y < m->level && (next < 0 || y > points[static_cast<std::size_t>(next)].y))
            next = c;
    }
    if (next < 0)
        return false;
    placeManualMarker(n, points[static_cast<std::size_t>(next)].x);
    return true;
}

// Marker 2 starts on marker 1's frequency, so a difference between them counts from zero.
bool Session::deltaToM1()
{
    const std::optional<ManualMarker> m1 = markers_.manual().marker(1);
    if (!m1)
        return false;
    placeManualMarker(2, m1->mhz);
    return true;
}

bool Session::markerToCenter(int n)
{
    const std::optional<ManualMarker> m = markers_.manual().marker(n);
    if (!m || !SetCenter(NearestHz(m->mhz)))
        return false;
    markFreshStart();
    return true;
}

// The level box takes whole numbers, so the level is rounded: -23.6 becomes -24. NaN and infinity
// are refused first because lround has no usable result for them.
bool Session::markerToReferenceLevel(int n)
{
    const std::optional<ManualMarker> m = markers_.manual().marker(n);
    if (!m || !std::isfinite(m->level))
        return false;
    // The top of the axis is a shown level.
    setText(&SessionState::maxLevelBox, QString::number(std::lround(shownLevel(m->mhz, m->level))));
    return true;
}

} // namespace QV
