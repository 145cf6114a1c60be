#pragma once

#include "tools/HeatmapBins.h"

#include <QImage>

namespace QV {

// Plot area margins of the picture: time labels left, frequency labels below, the legend right.
struct HeatmapLayout {
    static constexpr int left = 150;
    static constexpr int right = 100;
    static constexpr int top = 30;
    static constexpr int bottom = 50;
};

// The cells as colours (oldest row at the top) with a frequency axis in MHz, a UTC time axis and a
// colour legend in dB. Needs a QGuiApplication for its fonts, no display.
QImage RenderHeatmap(const HeatmapBins &bins);

// Tick spacing of 1, 2 or 5 times a power of ten giving about `count` ticks over span.
double NiceStep(double span, int count);

} // namespace QV
