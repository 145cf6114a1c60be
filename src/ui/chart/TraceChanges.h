#pragma once

#include <cstdint>

namespace QV {

class TraceStore;

// What the chart knew of a TraceStore when it last drew: enough to tell which points changed since.
struct TraceMark {
    std::uint64_t revision = 0;
    std::uint64_t storageRevision = 0;
    int fill = 0; // the fill index, at most the point count
    int size = 0;

    static TraceMark Of(const TraceStore &store);
};

// The live points that may differ between two marks.
struct TraceChange {
    enum class Kind { None, Points, Everything };
    Kind kind = Kind::None;
    int first = 0; // for Points: first .. last - 1
    int last = 0;
};

// Readings are the one change that advances the fill index, each with exactly one revision, and a
// sweep start only resets the index to 0. So when the revision moved by exactly as many steps as the
// fill index did, those readings are all that changed; anything else (markers, a load, a rebuild,
// a stored trace) is Everything.
TraceChange ChangeBetween(const TraceMark &drawn, const TraceMark &now);

} // namespace QV
