#pragma once

#include <optional>

namespace QV {

// The numeric settings a remote client can ask MINimum, MAXimum and DEFault of.
enum class NumericSetting {
    Center,
    Span,
    Start,
    Stop,
    Points,
    Bandwidth,
    Attenuation,
    AverageCount,
    MarkerCount,
    ObwPercent,
    AcprMainWidth,
    AcprSpacing,
    AcprAdjacentWidth
};

struct NumericLimits {
    double minimum = 0;
    double maximum = 0;
    // The start-up value; nothing where the start-up choice is AUTO.
    std::optional<double> byDefault;
    // Decimals of the answers to MINimum, MAXimum and DEFault: whole numbers but for percentages.
    int decimals = 0;
};

// The limits as the window's boxes and tables hold them (Hz, points, dB, sweeps, markers, percent).
NumericLimits Limits(NumericSetting setting);

} // namespace QV
