#pragma once

#include "analysis/LimitLine.h"

#include <vector>

namespace QV {

// EN 55032 / CISPR 32 limits as published, for pre-compliance only: conducted class A and B
// (quasi-peak and average, dBuV) and radiated quasi-peak class A and B at 3 m and 10 m (dBuV/m).
const std::vector<LimitLine> &LimitPresets();

} // namespace QV
