#pragma once

#include "analysis/StoredTrace.h"
#include "sweep/TraceStore.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace QV {

// The arithmetic behind the chart's mouse handling, free of any widget.

// Whole wheel notches in a wheel delta (120 per notch, truncated toward zero).
int WheelNotches(int delta);

// Axis shift for a drag: dragFreq - cursorX, or nothing inside the 0.001 MHz dead band.
std::optional<double> DragShift(double dragFreq, double cursorX);

// The center a drag leaves behind: the midpoint of the shifted axis, truncated to whole Hz
// (NaN gives 0, beyond the 64-bit range saturates).
std::int64_t DragCenterHz(double axisMinMHz, double axisMaxMHz);

// The point under cursorX (MHz) for the read-out, or nothing outside minFreq .. maxFreq (Hz).
std::optional<int> ReadoutIndex(double cursorX, std::int64_t minFreq, std::int64_t maxFreq, int mPoints);

// "{MHz}MHz : {level:0.000}dB" with the level truncated toward zero to whole dB. Levels beyond
// the 32-bit range show as its end; NaN and infinities as "NaN", "Infinity", "-Infinity".
QString ReadoutText(double cursorX, double level, const QLocale &locale,
                    const QString &unit = QStringLiteral("dB"));

enum class PointMenuTarget { Left, Center, Right };

// New center (Hz) that puts savedCursorX (MHz) at the left, center or right of a span of spanHz;
// the cursor is truncated to whole Hz (NaN gives 0, beyond the 64-bit range saturates).
std::int64_t PointMenuCenterHz(PointMenuTarget target, double savedCursorX, std::int64_t spanHz);

// New center (Hz) for a double-click on the center box: the range then starts at (or near) 0 Hz.
std::int64_t DoubleClickCenterHz(std::int64_t spanHz, bool logScale);

struct PointerZoom {
    std::int64_t centerHz = 0;
    std::int64_t spanHz = 0;
    friend bool operator==(const PointerZoom &, const PointerZoom &) = default;
};

// Ctrl+wheel: each notch away from the user doubles the span, each toward the user halves it
// (whole Hz, as the plain wheel does), and the center moves so that the frequency under the
// pointer stays under the pointer on a linear axis. A step that would leave minSpanHz ..
// maxSpanHz ends the zoom there, the remaining notches dropped. A pointer outside the range
// counts as the nearer end; NaN as the center. A span of 0 cannot zoom and is returned as is.
PointerZoom ZoomAtPointer(std::int64_t centerHz, std::int64_t spanHz, double pointerMHz, int notches,
                          std::int64_t minSpanHz, std::int64_t maxSpanHz);

} // namespace QV
