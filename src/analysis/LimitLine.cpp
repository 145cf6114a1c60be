#include "analysis/LimitLine.h"

#include <algorithm>
#include <cmath>

namespace QV {

void LimitLine::sortPoints()
{
    std::stable_sort(points.begin(), points.end(),
                     [](const TablePoint &a, const TablePoint &b) { return a.mhz < b.mhz; });
}

std::optional<double> LimitLine::limitAt(double mhz, bool logAxis) const
{
    std::size_t cursor = 0;
    return limitAt(mhz, logAxis, cursor);
}

std::optional<double> LimitLine::limitAt(double mhz, bool logAxis, std::size_t &cursor) const
{
    const std::size_t n = points.size();
    if (n == 0 || !(mhz >= points.front().mhz) || mhz > points.back().mhz)
        return std::nullopt;
    // cursor: the first point at or above mhz
    if (cursor >= n || (cursor > 0 && points[cursor - 1].mhz >= mhz))
        cursor = 0;
    while (points[cursor].mhz < mhz)
        ++cursor;
    const TablePoint &b = points[cursor];
    if (b.mhz == mhz) {
        double lowest = b.value;
        for (std::size_t k = cursor + 1; k < n && points[k].mhz == mhz; ++k)
            lowest = std::min(lowest, points[k].value);
        return lowest;
    }
    const TablePoint &a = points[cursor - 1];
    if (a.value == b.value)
        return a.value;
    double t = (mhz - a.mhz) / (b.mhz - a.mhz);
    if ((logFrequency || logAxis) && a.mhz > 0)
        t = std::log(mhz / a.mhz) / std::log(b.mhz / a.mhz);
    return a.value + (b.value - a.value) * t;
}

} // namespace QV
