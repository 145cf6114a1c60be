#pragma once

#include "core/InstrumentLimits.h"
#include "sweep/FrequencyRange.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace QV {

enum class MarkerStyle : std::uint8_t { None, Cross };

// One point of a series: x in MHz (the point index in zero span), y the level in dB.
struct TracePoint {
    double x = 0.0;
    double y = 0.0;
    QString label;
    MarkerStyle markerStyle = MarkerStyle::None;
    int markerSize = 0;
};

struct Series {
    QString name;
    std::vector<TracePoint> points;
    bool visible = true;
};

// The sweep fields AddPoint reads besides the trace itself, as they stand when a reading arrives.
struct AccumulationContext {
    std::int64_t minFreq = 0;
    std::int64_t maxFreq = 20'000'000;
    bool logScale = false; // Guard() is active while the logarithmic box is on
    int averaging = 0;     // 0 off, -1 minimum hold, -2 maximum hold, N > 0 averaging weight
    bool precharging = false;
    bool subtract = false;
};

// The live trace (Measurement) and the stored trace (Storage), index for index, with the fill
// index and the marker slots. Owned by the window thread; nothing here locks.
class TraceStore {
public:
    static constexpr int psmax = kMaxMarkers;

    // Source of the random start levels: uniform over 0 .. 32767.
    using RandomSource = int (*)();

    TraceStore();

    // Rebuilds both series with `points` points spread over minFreq .. maxFreq (the last point one
    // step below maxFreq), random start levels in Measurement, zeros in Storage, Storage hidden,
    // every marker slot empty, the fill index at points + 1. Counts beyond 0 .. kMaxPoints are
    // clamped: callers refuse them first, this only keeps a stray count from exhausting memory.
    void SetPoints(int points, std::int64_t minFreq, std::int64_t maxFreq, bool logScale,
                   RandomSource random = nullptr);

    // Empties both series and the marker slots (what a failed rebuild leaves behind).
    void Clear();

    // Stores one reading at the fill index, with subtraction, averaging and holds, and advances it.
    // Costs the same whatever the point count.
    void AddPoint(double level, const AccumulationContext &ctx);

    int size() const { return static_cast<int>(Measurement.points.size()); }

    // Bumped by every change of point values, labels or visibility, so a view can tell when to redraw.
    std::uint64_t revision() const { return revision_; }
    void touch() { ++revision_; }
    // Bumped (with revision()) by every change of Storage's points or visibility, so a view can
    // skip copying a stored trace that has not changed. Whoever writes Storage calls touchStorage().
    std::uint64_t storageRevision() const { return storageRevision_; }
    void touchStorage()
    {
        ++storageRevision_;
        ++revision_;
    }

    Series Measurement;
    Series Storage;
    int mPoints = 0;
    int measurement = 1;       // fill index; size() + 1 while nothing is being filled
    std::array<int, psmax> ps; // marker slots: point indices ordered by level, -1 = empty

private:
    std::uint64_t revision_ = 0;
    std::uint64_t storageRevision_ = 0;
};

} // namespace QV
