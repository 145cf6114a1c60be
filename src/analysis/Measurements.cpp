/*
 * Computes the intercept, min/max and distortion texts from the trace and its marker slots.
 * Frequencies come from the trace points, while levels go through Shown, which uses the supplied
 * levels if they fit the trace. The intercept and distortion texts predict where a product should
 * lie and ask FindPeak for a marker there, so a product without a marker slot is not found.
 * MeasurementText picks which one text is made.
 */
#include "analysis/Measurements.h"

#include "analysis/Markers.h"
#include "core/NumberFormat.h"

#include <cmath>

namespace QV {

namespace {

// Nothing is checked here: the slot must be occupied and its index must lie inside the trace.
const TracePoint &SlotPoint(const TraceStore &store, int slot)
{
    return store.Measurement.points[static_cast<std::size_t>(store.ps[static_cast<std::size_t>(slot)])];
}

// The level of a point as shown.
class Shown {
public:
    // Holds a reference and a span, not copies, so it must not outlive the store or the levels. A
    // count that differs from the trace falls back to the points' own levels.
    Shown(const TraceStore &store, std::span<const double> levels)
        : store_(store),
          levels_(levels.size() == store.Measurement.points.size() ? levels : std::span<const double>())
    {
    }
    double at(std::size_t i) const { return levels_.empty() ? store_.Measurement.points[i].y : levels_[i]; }
    double slot(int s) const { return at(static_cast<std::size_t>(store_.ps[static_cast<std::size_t>(s)])); }

private:
    const TraceStore &store_;
    std::span<const double> levels_;
};

// The products are looked up about 10 point spacings to either side.
double SearchWidth(const TraceStore &store)
{
    // FindPeak takes a fraction of the trace's extent: 500 points over 100 MHz give 0.02, or 2
    // MHz, against a spacing of about 0.2 MHz.
    return 10.0 / static_cast<double>(store.size());
}

QString Decibels(double value, const QLocale &locale)
{
    return FormatFixed(value, 2, locale);
}

} // namespace

QString IIP3Text(const TraceStore &store, int shown, const QLocale &locale, std::span<const double> levels,
                 const QString &unit)
{
    const Shown level(store, levels);
    const QString insufficient = QStringLiteral("Insufficient maxima for IIP3 calculation");
    // Two tones and two products make four markers; the test also comes before slots 0 and 1 are
    // read.
    if (shown < 4) {
        return insufficient;
    }
    const TracePoint &first = SlotPoint(store, 0);
    const TracePoint &second = SlotPoint(store, 1);
    // Slots are ordered by level, so the two tones have to be sorted by frequency before the
    // products can be placed.
    const bool firstIsLower = first.x < second.x;
    const TracePoint &lower = firstIsLower ? first : second;
    const TracePoint &upper = firstIsLower ? second : first;
    const double lowerY = level.slot(firstIsLower ? 0 : 1);
    const double upperY = level.slot(firstIsLower ? 1 : 0);

    const double fracWidth = SearchWidth(store);
    // Tones at 100 and 101 MHz have these products at 99 and 102 MHz.
    const int a = FindPeak(store, 2 * lower.x - upper.x, fracWidth);
    const int b = FindPeak(store, 2 * upper.x - lower.x, fracWidth);
    // Without both products there is no level to compute an intercept from.
    if (a < 0 || b < 0) {
        return insufficient;
    }
    const double p3L = level.slot(a);
    const double p3H = level.slot(b);
    // Half the distance from one tone down to the product is added to the other tone's level. With
    // both tones at -10 and the product at -70 this gives 60 * 0.5 - 10 = 20.
    const double left = (upperY - p3L) * 0.5 + lowerY;
    const double right = (lowerY - p3H) * 0.5 + upperY;
    return QStringLiteral("Left IIP3=%1%3, Right IIP3=%2%3")
        .arg(Decibels(left, locale), Decibels(right, locale), unit);
}

QString MinMaxText(const TraceStore &store, const QLocale &locale, std::span<const double> levels,
                   const QString &unit)
{
    // The start values are analyzer levels, moved with the levels by the unit's constant.
    const Shown level(store, levels);
    // The shift is read off point 0 as shown level minus own level. A shift of 107 moves the start
    // values to -33 and 227; one that is not finite is left out, as it would spoil both
    // comparisons.
    const double shift = store.size() > 0 ? level.at(0) - store.Measurement.points[0].y : 0.0;
    double max = -140.0 + (std::isfinite(shift) ? shift : 0.0);
    double min = 120.0 + (std::isfinite(shift) ? shift : 0.0);
    const auto &points = store.Measurement.points;
    // A NaN level fails both comparisons and so leaves the extremes as they are.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double y = level.at(i);
        if (y > max) {
            max = y;
        }
        if (y < min) {
            min = y;
        }
    }
    return QStringLiteral("Min=%1%4, Max=%2%4, Range=%3dB")
        .arg(Decibels(min, locale), Decibels(max, locale), Decibels(max - min, locale), unit);
}

QString DistortionText(const TraceStore &store, const QLocale &locale, std::span<const double> levels)
{
    const Shown level(store, levels);
    // Slot 0 must be known to be occupied before SlotPoint reads it, and the trace must not be
    // empty before SearchWidth divides by its size.
    if (store.ps[0] < 0 || store.size() == 0) {
        return {};
    }
    const TracePoint &fundamental = SlotPoint(store, 0);
    const double fundamentalY = level.slot(0);
    const double fracWidth = SearchWidth(store);
    // Slot 0 is the fundamental itself, so only a later slot counts as a harmonic.
    const int h2 = FindPeak(store, 2 * fundamental.x, fracWidth);
    if (h2 <= 0) {
        return QStringLiteral("Cannot find IDM2 maxima for distortion calculation");
    }
    // Both levels come from the same source, so a constant unit offset cancels: a fundamental at
    // -10 and a harmonic at -55 give -45.00dB.
    const QString imd2 = Decibels(level.slot(h2) - fundamentalY, locale);
    const int h3 = FindPeak(store, 3 * fundamental.x, fracWidth);
    // A missing third harmonic drops just its own part, and the second one is still reported.
    if (h3 <= 0) {
        return QStringLiteral("IMD2=%1dB").arg(imd2);
    }
    const QString imd3 = Decibels(level.slot(h3) - fundamentalY, locale);
    return QStringLiteral("IMD2=%1dB, IMD3=%2dB").arg(imd2, imd3);
}

QString MeasurementText(const TraceStore &store, int shown, const MeasurementChoice &choice,
                        const QLocale &locale, std::span<const double> levels, const QString &unit)
{
    if (choice.iip3) {
        return IIP3Text(store, shown, locale, levels, unit);
    }
    if (choice.minMax) {
        return MinMaxText(store, locale, levels, unit);
    }
    if (choice.distortion) {
        // No unit is passed on, because this text holds nothing but differences in dB.
        return DistortionText(store, locale, levels);
    }
    return {};
}

} // namespace QV
