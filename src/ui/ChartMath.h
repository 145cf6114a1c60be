#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace QV {

// The arithmetic behind the chart's mouse handling, free of any widget.

// Whole wheel notches in a wheel delta (120 per notch, truncated toward zero).
int WheelNotches(int delta);

// Axis shift for a drag: dragFreq - cursorX, or nothing inside the 0.001 MHz dead band.
std::optional<double> DragShift(double dragFreq, double cursorX);

// The center a drag leaves behind: the midpoint of the shifted axis, truncated to whole Hz.
std::int64_t DragCenterHz(double axisMinMHz, double axisMaxMHz);

// The point under cursorX (MHz) for the read-out, or nothing outside minFreq .. maxFreq (Hz).
std::optional<int> ReadoutIndex(double cursorX, std::int64_t minFreq, std::int64_t maxFreq, int mPoints);

// "{MHz}MHz : {level:0.000}dB" with the level truncated toward zero to whole dB.
QString ReadoutText(double cursorX, double level, const QLocale &locale);

enum class PointMenuTarget { Left, Center, Right };

// New center (Hz) that puts savedCursorX (MHz) at the left, center or right of a span of spanHz.
std::int64_t PointMenuCenterHz(PointMenuTarget target, double savedCursorX, std::int64_t spanHz);

// New center (Hz) for a double-click on the center box: the range then starts at (or near) 0 Hz.
std::int64_t DoubleClickCenterHz(std::int64_t spanHz, bool logScale);

} // namespace QV
