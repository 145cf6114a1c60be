#include "analysis/PeakSearch.h"

#include "core/NumberFormat.h"
#include "sweep/FrequencyRange.h"

#include <algorithm>
#include <optional>

namespace QV {

PeakSearchOutcome PeakSearch::CheckInputs(const PeakSearchInputs &inputs)
{
    if (!ParseWholeNumber(inputs.peakWidthText))
        return PeakSearchOutcome::BadPeakWidth;
    if (!ParseWholeNumber(inputs.peakDeltaText))
        return PeakSearchOutcome::BadPeakDelta;
    if (!inputs.markers)
        return PeakSearchOutcome::BadMarkerCount;
    return PeakSearchOutcome::Complete;
}

PeakSearchResult PeakSearch::FindPeaks(TraceStore &store, const PeakSearchInputs &inputs)
{
    PeakSearchResult result;
    const std::optional<int> width = ParseWholeNumber(inputs.peakWidthText);
    if (!width) {
        result.outcome = PeakSearchOutcome::BadPeakWidth;
        return result;
    }
    const std::optional<int> delta = ParseWholeNumber(inputs.peakDeltaText);
    if (!delta) {
        result.outcome = PeakSearchOutcome::BadPeakDelta;
        return result;
    }

    const auto &points = store.Measurement.points;
    const std::size_t n = points.size();
    if (levels_.capacity() < n) {
        levels_.reserve(n);
        // At most one candidate per point (W = 0 with a very negative delta), so this never grows.
        candidates_.reserve(n);
    }
    levels_.resize(n);
    if (inputs.levels.size() == n) {
        for (std::size_t i = 0; i < n; ++i)
            levels_[i] = static_cast<float>(inputs.levels[i]);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            levels_[i] = static_cast<float>(points[i].y);
    }
    candidates_.clear();
    if (*width >= 0) {
        Scan(*width, static_cast<double>(*delta));
    }

    for (int &slot : store.ps) {
        if (slot >= 0 && slot < store.size()) {
            DeleteMarker(store, slot);
        }
        slot = -1;
    }
    FillSlots(store);
    result.candidates = static_cast<int>(candidates_.size());

    const std::optional<int> markers = inputs.markers;
    if (!markers) {
        result.outcome = PeakSearchOutcome::BadMarkerCount;
        return result;
    }
    const int k = std::clamp(*markers, 0, TraceStore::psmax);
    std::fill(store.ps.begin() + k, store.ps.end(), -1);
    result.shown = std::min(result.candidates, k);

    const MarkerFormat format{inputs.deltaLevelMarkers, inputs.deltaFrequencyMarkers, inputs.spanHz,
                              inputs.locale};
    const MarkerLevels shownLevels{inputs.levels, inputs.unit};
    for (int s = 0; s < result.shown; ++s) {
        const int pi = store.ps[static_cast<std::size_t>(s)];
        if (pi >= 0) {
            AddMarker(store, pi, store.ps[0], format, shownLevels);
        }
    }

    result.measurementText =
        MeasurementText(store, result.shown, inputs.measurement, inputs.locale, inputs.levels, inputs.unit);

    return result;
}

void PeakSearch::Scan(int width, double delta)
{
    // 64-bit positions: i + W + 1 must not overflow for any W a box can hold.
    const std::int64_t n = static_cast<std::int64_t>(levels_.size());
    const std::int64_t half = width / 2;
    const float *level = levels_.data();
    // A short window is cheapest walked whole without a branch on the noise; a long one is left at
    // the first neighbour that rules the point out, which for noise comes within a few steps.
    const bool walkOut = half > kShortHalfWidth;
    std::int64_t i = half;
    while (i < n - half) {
        const float y = level[i];
        float leftMin = 1000.0f;
        float rightMin = 1000.0f;
        float leftMax = -1000.0f;
        float rightMax = -1000.0f;
        bool ruledOut = false;
        for (std::int64_t j = 1; j < half; ++j) {
            const float left = level[i - j];
            const float right = level[i + j];
            // A NaN fails every comparison, so it never becomes a bound.
            leftMin = left < leftMin ? left : leftMin;
            leftMax = left > leftMax ? left : leftMax;
            rightMin = right < rightMin ? right : rightMin;
            rightMax = right > rightMax ? right : rightMax;
            if (walkOut && !(y > leftMax && y >= rightMax)) {
                ruledOut = true;
                break;
            }
        }
        const double yd = y;
        const bool peak =
            !ruledOut && yd > leftMin + delta && yd > rightMin + delta && y >= rightMax && y > leftMax;
        if (peak) {
            candidates_.push_back(static_cast<int>(i));
            i += static_cast<std::int64_t>(width) + 1;
        } else {
            ++i;
        }
    }
}

void PeakSearch::FillSlots(TraceStore &store) const
{
    auto &ps = store.ps;
    int used = 0;
    for (const int c : candidates_) {
        const float l = levels_[static_cast<std::size_t>(c)];
        if (used == TraceStore::psmax && levels_[static_cast<std::size_t>(ps.back())] >= l) {
            continue; // not above the lowest of 50 full slots
        }
        int slot = 0;
        // Equal levels keep their order of discovery: only a strictly lower one moves up.
        while (slot < used && levels_[static_cast<std::size_t>(ps[static_cast<std::size_t>(slot)])] >= l) {
            ++slot;
        }
        if (slot == TraceStore::psmax) {
            continue;
        }
        const int last = std::min(used, TraceStore::psmax - 1);
        std::copy_backward(ps.begin() + slot, ps.begin() + last, ps.begin() + last + 1);
        ps[static_cast<std::size_t>(slot)] = c;
        used = std::min(used + 1, TraceStore::psmax);
    }
}

} // namespace QV
