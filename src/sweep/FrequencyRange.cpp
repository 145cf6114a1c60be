#include "sweep/FrequencyRange.h"

#include <cmath>

namespace QV {

double Guard(double x, bool logScale)
{
    if (!logScale)
        return x;
    return x > 0 ? x : 0.0000001;
}

double roundFreq(double f, std::int64_t spanHz, int mPoints)
{
    const double step = static_cast<double>(spanHz) / static_cast<double>(mPoints);
    double r = 1;
    if (step > 10) {
        r = 10;
        while (r * 10 < step)
            r *= 10;
    }
    // trunc() equals the cut to a 64-bit integer wherever that cut is defined.
    return std::trunc(f * 1000000.0 / r) * r / 1000000.0;
}

} // namespace QV
