/*
 * Keeps the highest and lowest level given for each point index, with both arrays sized together
 * by resize, while finished sweeps are counted apart from the levels.
 */
#include "analysis/HoldOverlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QV {

namespace {

constexpr double kNothingSeen = std::numeric_limits<double>::quiet_NaN();

} // namespace

void HoldOverlay::resize(int points)
{
    const auto n = static_cast<std::size_t>(std::max(points, 0));
    if (n == max_.size())
        return;
    max_.assign(n, kNothingSeen);
    min_.assign(n, kNothingSeen);
    sweeps_ = 0;
    ++revision_;
}

void HoldOverlay::clear()
{
    std::fill(max_.begin(), max_.end(), kNothingSeen);
    std::fill(min_.begin(), min_.end(), kNothingSeen);
    sweeps_ = 0;
    ++revision_;
}

void HoldOverlay::update(int index, double level)
{
    // A NaN level must stop here: the negated comparisons below would both be true for it and
    // overwrite good holds.
    if (index < 0 || index >= size() || std::isnan(level))
        return;
    const auto i = static_cast<std::size_t>(index);
    // NaN compares false, so the first reading replaces it on both sides.
    if (!(max_[i] >= level))
        max_[i] = level;
    if (!(min_[i] <= level))
        min_[i] = level;
    ++revision_;
}

void HoldOverlay::completeSweep()
{
    ++sweeps_;
    ++revision_;
}

} // namespace QV
