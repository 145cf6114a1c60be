/*
 * Converts between the chart's MHz axis and the whole-Hz centers and point indices of a sweep, by
 * a factor of 1,000,000. The functions keep no state.
 */
#include "ui/ChartMath.h"

#include "sweep/NumberFormat.h"

#include <cmath>

namespace QV {

int WheelNotches(int delta)
{
    return delta / 120;
}

std::optional<double> DragShift(double dragFreq, double cursorX)
{
    if (std::abs(cursorX - dragFreq) <= 0.001)
        return std::nullopt;
    // Grabbed at 100 MHz with the cursor now at 102 gives -2: the axis moves down and 100 comes
    // back under the cursor.
    return dragFreq - cursorX;
}

std::int64_t DragCenterHz(double axisMinMHz, double axisMaxMHz)
{
    return static_cast<std::int64_t>((axisMaxMHz + axisMinMHz) * 0.5 * 1000000.0);
}

std::optional<int> ReadoutIndex(double cursorX, std::int64_t minFreq, std::int64_t maxFreq, int mPoints)
{
    const double hz = cursorX * 1000000.0;
    // maxFreq is left out because it would map to mPoints, one past the last index. An empty range
    // or a NaN fails here too, ahead of the division.
    if (!(static_cast<double>(minFreq) <= hz && hz < static_cast<double>(maxFreq)))
        return std::nullopt;
    const double index = static_cast<double>(mPoints) * (hz - static_cast<double>(minFreq)) /
                         static_cast<double>(maxFreq - minFreq);
    return static_cast<int>(index);
}

QString ReadoutText(double cursorX, double level, const QLocale &locale)
{
    // Whole dB through an integer, so -0.4 dB reads "0.000" and never "-0.000".
    const int wholeDb = static_cast<int>(level);
    return FormatGeneral(cursorX, locale) + QStringLiteral("MHz : ") +
           FormatFixed(static_cast<double>(wholeDb), 3, locale) + QStringLiteral("dB");
}

std::int64_t PointMenuCenterHz(PointMenuTarget target, double savedCursorX, std::int64_t spanHz)
{
    const auto cursorHz = static_cast<std::int64_t>(savedCursorX * 1000000.0);
    switch (target) {
    case PointMenuTarget::Left:
        // A cursor at 100 MHz and a 20 MHz span give a center of 110 MHz.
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

} // namespace QV
