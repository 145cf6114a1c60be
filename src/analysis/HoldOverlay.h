#pragma once

#include <cstdint>
#include <vector>

namespace QV {

// The running maximum and minimum of the live trace, point by point, for the View menu's hold
// overlays. Fed the level each reading leaves in Measurement, so it is independent of the
// averaging choice. Owned by the window thread like the trace store.
class HoldOverlay {
public:
    // Sizes the holds to `points`; a new count clears them, the same count keeps them, so it can be
    // called at every rebuild of the trace.
    void resize(int points);

    // Forgets every reading: "Clear Holds" and every fresh start of the sweep.
    void clear();

    // Takes one reading into the holds. Costs the same whatever the point count and never
    // allocates; an index outside the holds and a level that is not a number are ignored.
    void update(int index, double level);

    // Counts a finished sweep.
    void completeSweep();

    int size() const { return static_cast<int>(max_.size()); }
    // Sweeps finished since the last clear.
    int sweeps() const { return sweeps_; }
    // Bumped by every change of the holds, so a view can tell when to redraw.
    std::uint64_t revision() const { return revision_; }

    // Per point index; NaN where no reading has arrived since the last clear.
    const std::vector<double> &maxLevels() const { return max_; }
    const std::vector<double> &minLevels() const { return min_; }

private:
    std::vector<double> max_;
    std::vector<double> min_;
    int sweeps_ = 0;
    std::uint64_t revision_ = 0;
};

} // namespace QV
