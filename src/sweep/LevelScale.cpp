/*
 * Works out the ends of the level axis and converts between a top and bottom level and dB per
 * division.
 */
#include "sweep/LevelScale.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace QV {

LevelAxisRange LevelAxis(int maxLevel, int minLevel, bool normalized)
{
    if (!normalized)
        return {static_cast<double>(maxLevel), static_cast<double>(minLevel)};
    // Widened first: the level boxes take any 32-bit number, and their difference may not fit.
    const std::int64_t range = static_cast<std::int64_t>(maxLevel) - minLevel;
    // Levels 0 and -120 give 60 and -60; an odd range of 121 gives the same, as both divisions cut
    // toward zero.
    return {static_cast<double>(range / 2), static_cast<double>(range / -2)};
}

double LevelPerDivision(int maxLevel, int minLevel)
{
    return (static_cast<double>(maxLevel) - minLevel) / kLevelDivisions;
}

std::optional<int> BottomForDivision(int top, double perDivision)
{
    // NaN would pass both comparisons, hence isfinite.
    if (!std::isfinite(perDivision) || perDivision < kMinPerDivision || perDivision > kMaxPerDivision)
        return std::nullopt;
    const double bottom = static_cast<double>(top) - std::round(perDivision * kLevelDivisions);
    // Compared as a double, before the cast could overflow. The scale is positive, so the bottom
    // cannot exceed `top`.
    if (bottom < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(bottom);
}

} // namespace QV
