#pragma once

#include "sweep/TraceStore.h"

#include <vector>

namespace QV::fixture {

// A trace with the given levels at x = startMHz + i * stepMHz and every marker slot empty.
inline TraceStore MakeTrace(const std::vector<double> &levels, double startMHz = 0.0, double stepMHz = 1.0)
{
    TraceStore store;
    store.Measurement.points.resize(levels.size());
    store.Storage.points.resize(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        store.Measurement.points[i].x = startMHz + static_cast<double>(i) * stepMHz;
        store.Measurement.points[i].y = levels[i];
        store.Storage.points[i].x = store.Measurement.points[i].x;
    }
    store.mPoints = static_cast<int>(levels.size());
    store.measurement = store.mPoints + 1;
    store.ps.fill(-1);
    return store;
}

// A flat floor with peaks of the given levels at the given indices.
inline std::vector<double> Floor(std::size_t n, std::vector<std::pair<std::size_t, double>> peaks = {},
                                 double floor = -100.0)
{
    std::vector<double> levels(n, floor);
    for (const auto &[index, level] : peaks) {
        levels[index] = level;
    }
    return levels;
}

// The occupied slots, in slot order.
inline std::vector<int> Slots(const TraceStore &store)
{
    std::vector<int> occupied;
    for (const int s : store.ps) {
        if (s >= 0) {
            occupied.push_back(s);
        }
    }
    return occupied;
}

// The points that carry a marker, ascending.
inline std::vector<int> MarkedPoints(const TraceStore &store)
{
    std::vector<int> marked;
    for (std::size_t i = 0; i < store.Measurement.points.size(); ++i) {
        const TracePoint &p = store.Measurement.points[i];
        if (p.markerStyle == MarkerStyle::Cross || !p.label.isEmpty()) {
            marked.push_back(static_cast<int>(i));
        }
    }
    return marked;
}

} // namespace QV::fixture
