/*
 * Converts between the MHz values of the boxes and whole Hz, and derives a sweep's range and axes
 * from center and span. The box getters and setters all go through MHzToHz and HzToMHz, and
 * IncSpan and DecSpan build on them. SetBounds calculates in Hz and hands out the x axis in MHz,
 * or in point numbers for a zero span.
 */
#include "sweep/FrequencyRange.h"

#include "core/NumberFormat.h"
#include "sweep/LevelScale.h"

#include <cmath>

namespace QV {

namespace {

// A double cut toward zero to 64 bits; values no 64-bit number can hold give 0.
std::int64_t TruncToInt64(double v)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0. The limit
    // lies just under 2^63, beyond which the cast is undefined.
    if (!(std::fabs(v) < 9.2e18))
        return 0;
    return static_cast<std::int64_t>(v);
}

} // namespace

double Guard(double x, bool logScale)
{
    if (!logScale)
        return x;
    return x > 0 ? x : 0.0000001;
}

double PointHz(int index, std::int64_t minFreq, std::int64_t maxFreq, int points)
{
    const double lo = static_cast<double>(minFreq);
    const double range = static_cast<double>(maxFreq) - lo;
    // Example: 0 to 1000 Hz with 4 points gives 0, 250, 500 and 750 Hz.
    return lo + range * static_cast<double>(index) / static_cast<double>(points);
}

double roundFreq(double f, std::int64_t spanHz, int mPoints)
{
    const double step = static_cast<double>(spanHz) / static_cast<double>(mPoints);
    double r = 1;
    if (step > 10) {
        r = 10;
        // The strict comparison keeps r below the spacing: a step of 1000 gives 100, a step of
        // 1500 gives 1000. With the latter, 100.123456 MHz becomes 100.123.
        while (r * 10 < step)
            r *= 10;
    }
    // trunc() equals the cut to a 64-bit integer wherever that cut is defined.
    return std::trunc(f * 1000000.0 / r) * r / 1000000.0;
}

std::int64_t MHzToHz(Decimal mhz)
{
    return TruncToInt64(mhz.toDouble() * 1000000.0);
}

std::optional<Decimal> HzToMHz(std::int64_t hz)
{
    // Away from zero: MHzToHz cuts toward zero, so a negative frequency needs its half Hz below it
    // or every load and save of the center moves it by 1 Hz.
    const double half = hz < 0 ? -0.5 : 0.5;
    // Example: 1,001,000 Hz becomes 1.0010005 MHz, which cuts back to 1,001,000; without the half,
    // 1.001 would come back as 1,000,999.
    return Decimal::fromDouble((static_cast<double>(hz) + half) / 1000000.0);
}

std::int64_t GetSpan(const DecimalField &spanFreqBox)
{
    return MHzToHz(spanFreqBox.value());
}

std::int64_t GetCenter(const DecimalField &centerFreqBox)
{
    return MHzToHz(centerFreqBox.value());
}

bool SetSpan(DecimalField &spanFreqBox, std::int64_t f)
{
    const auto mhz = HzToMHz(f);
    // A frequency with no decimal form counts as refused, and the box is not touched.
    return mhz && spanFreqBox.set(*mhz);
}

bool SetCenter(DecimalField &centerFreqBox, std::int64_t f)
{
    const auto mhz = HzToMHz(f);
    return mhz && centerFreqBox.set(*mhz);
}

bool IncSpan(DecimalField &spanFreqBox)
{
    return SetSpan(spanFreqBox, GetSpan(spanFreqBox) * 2);
}

bool DecSpan(DecimalField &spanFreqBox)
{
    // Whole-number division: 5 Hz becomes 2 Hz and 1 Hz becomes 0, from where doubling asks for 0
    // again.
    return SetSpan(spanFreqBox, GetSpan(spanFreqBox) / 2);
}

QString TitleLine(bool portOpen, std::int64_t centerFreq, std::int64_t spanHz, const QString &measurementText,
                  const QLocale &locale)
{
    QString title = portOpen ? QString() : QStringLiteral("NOT CONNECTED ");
    title += QStringLiteral("Center:") + FormatFixed(static_cast<double>(centerFreq) / 1000000.0, 2, locale);
    title += QStringLiteral("MHz Span:") + FormatFixed(static_cast<double>(spanHz) / 1000000.0, 2, locale);
    title += QStringLiteral("MHz ") + measurementText;
    return title;
}

Bounds SetBounds(const BoundsInput &in)
{
    Bounds b;
    const std::int64_t span = in.span;
    // A tenth of the span in whole MHz: 300 MHz gives a step of 30. Spans up to 10 MHz use 1.
    b.centerStep = span > 10'000'000 ? Decimal::exact(span / 10'000'000) : Decimal::exact(1);
    b.centerFreq = in.center;
    if (in.logScale) {
        // Makes the center the geometric mean of the ends. Center 100 and span 300 MHz give a
        // maximum of 400, q = 0.25 and a minimum of 25 MHz. A span above five times the center
        // becomes the maximum itself.
        b.maxFreq = span > 5 * b.centerFreq ? span : span + b.centerFreq;
        const double q = static_cast<double>(b.centerFreq) / static_cast<double>(b.maxFreq);
        // Center 0 with span 0 would make the start 0/0; it starts at 0 instead.
        b.minFreq = TruncToInt64(static_cast<double>(b.centerFreq) * q);
    } else {
        // An odd span loses 1 Hz, as both halves are cut. The start can be negative when the span
        // is over twice the center.
        b.maxFreq = b.centerFreq + span / 2;
        b.minFreq = b.centerFreq - span / 2;
    }
    // A logarithmic axis cannot begin at or below 0, so such a range gets a linear axis even with
    // logScale set.
    b.xLogarithmic = b.minFreq > 0 && span > 0 && in.logScale;
    if (span == 0) {
        b.xMinimum = 0;
        b.xMaximum = static_cast<double>(in.mPoints - 1);
    } else {
        b.xMinimum = static_cast<double>(b.minFreq) / 1000000.0;
        b.xMaximum = static_cast<double>(b.maxFreq) / 1000000.0;
    }
    const LevelAxisRange levels = LevelAxis(in.maxLevel, in.minLevel, in.normalized);
    b.yMaximum = levels.maximum;
    b.yMinimum = levels.minimum;
    return b;
}

} // namespace QV
