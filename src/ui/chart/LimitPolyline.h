#pragma once

#include "analysis/LimitLine.h"

#include <vector>

namespace QV {

struct ChartLimit;

// The polyline a limit line is drawn as, levels in `shownUnit`. A line that falls with log f is
// cut into short pieces on a linear axis, so what is drawn is what the test compares against.
ChartLimit LimitPolyline(const LimitLine &line, LevelUnit shownUnit, bool logAxis);

} // namespace QV
