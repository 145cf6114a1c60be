#pragma once

#include "analysis/AmplitudeChain.h"

#include <optional>

namespace QV {

// What a trace's levels are drawn through: the amplitude chain at each point's frequency, or at
// one frequency for every point (zero span, where x counts points); nothing for a difference in dB.
struct LevelShift {
    bool applies = false;
    AmplitudeChain chain;
    std::optional<double> fixedMhz;

    // What is added to a level at x.
    double at(double x) const { return applies ? chain.shown(fixedMhz.value_or(x), 0.0) : 0.0; }
    friend bool operator==(const LevelShift &, const LevelShift &) = default;
};

} // namespace QV
