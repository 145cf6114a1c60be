#pragma once

#include <cstdint>

namespace QV {

// Keeps x valid on a logarithmic axis: with logScale, x when x > 0, else 1e-7 (also for NaN).
double Guard(double x, bool logScale);

// Cuts f (MHz) toward zero to a multiple of the display resolution: the largest power of ten
// strictly below the point spacing spanHz / mPoints (at least 10 Hz), or 1 Hz for spacings up to 10 Hz.
double roundFreq(double f, std::int64_t spanHz, int mPoints);

} // namespace QV
