#pragma once

#include "analysis/HoldOverlay.h"
#include "analysis/ManualMarkers.h"
#include "analysis/MarkerRows.h"
#include "sweep/TraceStore.h"

#include <cstdint>
#include <vector>

namespace QV {

// The point menu's markers M1 and M2 and the hold overlays: both follow the live trace, reading by
// reading and sweep by sweep.
class MarkersAndHolds {
public:
    const ManualMarkers &manual() const { return manual_; }
    const HoldOverlay &holds() const { return holds_; }

    // Marker n (1 or 2) at `mhz`, its level read from the trace at once.
    void place(int n, double mhz, const TraceStore &trace);
    void removeManual() { manual_.removeAll(); }
    // The range from M1 to M2, or the message that refuses it.
    ZoomSelection zoomSelection() const { return manual_.zoomSelected(); }
    // A new range drops the markers it does not hold; true when one went.
    bool rangeChanged(std::int64_t minHz, std::int64_t maxHz) { return manual_.dropOutside(minHz, maxHz); }

    void clearHolds() { holds_.clear(); }
    // The trace was rebuilt with `points` points.
    void resize(int points) { holds_.resize(points); }
    // The "{" of a sweep: holds restart with a fresh start's real measurement, as averaging does.
    void sweepStarted(bool fresh);
    // The level a reading left at point `index` of the live trace.
    void reading(int index, double level) { holds_.update(index, level); }
    // The "}" of a sweep: the holds count it, the markers read their levels.
    void sweepEnded(const TraceStore &trace);

    // The rows of the marker table: the last sweep's markers, then M1 and M2.
    std::vector<MarkerRow> rows(const TraceStore &trace) const { return BuildMarkerRows(trace, manual_); }

private:
    ManualMarkers manual_;
    HoldOverlay holds_;
};

} // namespace QV
