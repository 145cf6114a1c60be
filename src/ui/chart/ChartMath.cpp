#include "ui/chart/ChartMath.h"

#include "core/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QV {

namespace {

constexpr double kHzPerMHz = 1000000.0;

// A double cut toward zero to whole Hz without undefined behaviour: NaN gives 0, values beyond
// the 64-bit range give its ends (which every frequency box then refuses).
std::int64_t TruncToHz(double hz)
{
    if (std::isnan(hz))
        return 0;
    constexpr double limit = 9223372036854775808.0; // 2^63, exact in a double
    if (hz >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (hz <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(hz);
}

} // namespace

int WheelNotches(int delta)
{
    return delta / 120;
}

std::optional<double> DragShift(double dragFreq, double cursorX)
{
    if (std::abs(cursorX - dragFreq) <= 0.001)
        return std::nullopt;
    return dragFreq - cursorX;
}

std::int64_t DragCenterHz(double axisMinMHz, double axisMaxMHz)
{
    return TruncToHz((axisMaxMHz + axisMinMHz) * 0.5 * kHzPerMHz);
}

std::optional<int> ReadoutIndex(double cursorX, std::int64_t minFreq, std::int64_t maxFreq, int mPoints)
{
    const double hz = cursorX * 1000000.0;
    if (!(static_cast<double>(minFreq) <= hz && hz < static_cast<double>(maxFreq)))
        return std::nullopt;
    const double index = static_cast<double>(mPoints) * (hz - static_cast<double>(minFreq)) /
                         static_cast<double>(maxFreq - minFreq);
    // The quotient is below 1, but rounding can still carry the product up to mPoints.
    return std::min(static_cast<int>(index), std::max(mPoints - 1, 0));
}

QString ReadoutText(double cursorX, double level, const QLocale &locale, const QString &unit)
{
    const QString frequency = FormatGeneral(cursorX, locale) + QStringLiteral("MHz : ");
    // A stored trace read from a file can hold any double; only finite ones have a whole dB.
    if (!std::isfinite(level))
        return frequency + FormatFixed(level, 3, locale) + unit;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // Whole dB through an integer, so -0.4 dB reads "0.000" and never "-0.000".
    const int wholeDb = static_cast<int>(std::clamp(level, lowest, highest));
    return frequency + FormatFixed(static_cast<double>(wholeDb), 3, locale) + unit;
}

std::int64_t PointMenuCenterHz(PointMenuTarget target, double savedCursorX, std::int64_t spanHz)
{
    const std::int64_t cursorHz = TruncToHz(savedCursorX * kHzPerMHz);
    switch (target) {
    case PointMenuTarget::Left:
        return spanHz / 2 + cursorHz;
    case PointMenuTarget::Center:
        return cursorHz;
    case PointMenuTarget::Right:
        return cursorHz - spanHz / 2;
    }
    return cursorHz;
}

std::int64_t DoubleClickCenterHz(std::int64_t spanHz, bool logScale)
{
    return logScale ? spanHz / 100 : spanHz / 2;
}

PointerZoom ZoomAtPointer(std::int64_t centerHz, std::int64_t spanHz, double pointerMHz, int notches,
                          std::int64_t minSpanHz, std::int64_t maxSpanHz)
{
    PointerZoom zoom{centerHz, spanHz};
    if (spanHz <= 0)
        return zoom;
    const double low = static_cast<double>(centerHz - spanHz / 2);
    const double high = static_cast<double>(centerHz + spanHz / 2);
    const double pointer = std::isnan(pointerMHz) ? static_cast<double>(centerHz)
                                                  : std::clamp(pointerMHz * kHzPerMHz, low, high);
    while (notches != 0 && zoom.spanHz > 0) {
        std::int64_t span = 0;
        if (notches > 0) {
            if (zoom.spanHz > maxSpanHz / 2)
                break;
            span = zoom.spanHz * 2;
            --notches;
        } else {
            span = zoom.spanHz / 2;
            if (span < minSpanHz)
                break;
            ++notches;
        }
        // The pointer keeps its share of the span on either side.
        const double ratio = static_cast<double>(span) / static_cast<double>(zoom.spanHz);
        const double center = pointer + (static_cast<double>(zoom.centerHz) - pointer) * ratio;
        zoom.centerHz = TruncToHz(std::round(center));
        zoom.spanHz = span;
    }
    return zoom;
}

} // namespace QV
