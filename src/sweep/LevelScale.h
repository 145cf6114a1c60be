#pragma once

#include <optional>

namespace QV {

// The level axis, from the top and bottom levels in whole dB as the level boxes hold them.

// The grid an analyzer's "dB per division" counts: ten divisions from the top to the bottom.
inline constexpr int kLevelDivisions = 10;
// The finest and coarsest scale a user may ask for.
inline constexpr double kMinPerDivision = 0.1;
inline constexpr double kMaxPerDivision = 1000.0;

struct LevelAxisRange {
    double maximum = 0.0;
    double minimum = 0.0;
};

// The axis a sweep start shows: the boxes' range, or that range centred on 0 while normalizing.
LevelAxisRange LevelAxis(int maxLevel, int minLevel, bool normalized);
// The range's dB per division.
double LevelPerDivision(int maxLevel, int minLevel);
// The bottom level that gives `perDivision` under `top`, rounded to whole dB; nothing when the scale
// is outside kMinPerDivision .. kMaxPerDivision or the bottom would not fit the boxes' 32 bits.
std::optional<int> BottomForDivision(int top, double perDivision);

} // namespace QV
