/*
 * Passes sweep events to the markers and holds; marker levels are reread at placement and at each
 * sweep's end.
 */
#include "session/MarkersAndHolds.h"

namespace QV {

void MarkersAndHolds::place(int n, double mhz, const TraceStore &trace)
{
    manual_.place(n, mhz);
    manual_.updateLevels(trace);
}

void MarkersAndHolds::sweepStarted(bool fresh)
{
    if (fresh)
        holds_.clear();
}

void MarkersAndHolds::sweepEnded(const TraceStore &trace)
{
    holds_.completeSweep();
    manual_.updateLevels(trace);
}

} // namespace QV
