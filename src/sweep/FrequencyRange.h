#pragma once

#include "core/Decimal.h"
#include "core/DecimalField.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace QV {

// Keeps x valid on a logarithmic axis: with logScale, x when x > 0, else 1e-7 (also for NaN).
double Guard(double x, bool logScale);

// Point index's frequency in Hz for a trace of `points` points over minFreq .. maxFreq (the last
// point one step below maxFreq): the live trace's x values and a recording's points both use it.
double PointHz(int index, std::int64_t minFreq, std::int64_t maxFreq, int points);

// Cuts f (MHz) toward zero to a multiple of the display resolution: the largest power of ten
// strictly below the point spacing spanHz / mPoints (at least 10 Hz), or 1 Hz for spacings up to 10 Hz.
double roundFreq(double f, std::int64_t spanHz, int mPoints);

// MHz to Hz: through double, times 1e6, cut toward zero (1.001 MHz -> 1,000,999 Hz).
std::int64_t MHzToHz(Decimal mhz);
// Hz to MHz: half a Hz added, as a decimal of 15 significant digits, so MHzToHz gives f back.
std::optional<Decimal> HzToMHz(std::int64_t hz);

// The center and span boxes read and written in Hz. The setters return false when the box refuses
// the value as out of range; the box then keeps its value.
std::int64_t GetSpan(const DecimalField &spanFreqBox);
std::int64_t GetCenter(const DecimalField &centerFreqBox);
bool SetSpan(DecimalField &spanFreqBox, std::int64_t f);
bool SetCenter(DecimalField &centerFreqBox, std::int64_t f);
bool IncSpan(DecimalField &spanFreqBox);
bool DecSpan(DecimalField &spanFreqBox);

// "NOT CONNECTED " while the port is closed, then "Center:150.00MHz Span:300.00MHz " and the
// measurement text.
QString TitleLine(bool portOpen, std::int64_t centerFreq, std::int64_t spanHz, const QString &measurementText,
                  const QLocale &locale);

struct BoundsInput {
    std::int64_t center = 0; // Hz, GetCenter()
    std::int64_t span = 0;   // Hz, GetSpan()
    bool logScale = false;
    bool normalized = false;
    int mPoints = 1;
    int maxLevel = 0;
    int minLevel = -120;
};

// The range and axes of a sweep start (the title line is the session's, built by TitleLine).
struct Bounds {
    std::int64_t centerFreq = 0;
    std::int64_t minFreq = 0;
    std::int64_t maxFreq = 0;
    Decimal centerStep; // MHz, the center box's arrow step
    bool xLogarithmic = false;
    double xMinimum = 0;
    double xMaximum = 0;
    double yMaximum = 0;
    double yMinimum = 0;
};

Bounds SetBounds(const BoundsInput &in);

} // namespace QV
