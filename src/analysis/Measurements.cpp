#include "analysis/Measurements.h"

#include "analysis/Markers.h"
#include "core/NumberFormat.h"

namespace QV {

namespace {

const TracePoint &SlotPoint(const TraceStore &store, int slot)
{
    return store.Measurement.points[static_cast<std::size_t>(store.ps[static_cast<std::size_t>(slot)])];
}

// The products are looked up about 10 point spacings to either side.
double SearchWidth(const TraceStore &store)
{
    return 10.0 / static_cast<double>(store.size());
}

QString Decibels(double value, const QLocale &locale)
{
    return FormatFixed(value, 2, locale);
}

} // namespace

QString IIP3Text(const TraceStore &store, int shown, const QLocale &locale)
{
    const QString insufficient = QStringLiteral("Insufficient maxima for IIP3 calculation");
    if (shown < 4) {
        return insufficient;
    }
    const TracePoint &first = SlotPoint(store, 0);
    const TracePoint &second = SlotPoint(store, 1);
    const bool firstIsLower = first.x < second.x;
    const TracePoint &lower = firstIsLower ? first : second;
    const TracePoint &upper = firstIsLower ? second : first;

    const double fracWidth = SearchWidth(store);
    const int a = FindPeak(store, 2 * lower.x - upper.x, fracWidth);
    const int b = FindPeak(store, 2 * upper.x - lower.x, fracWidth);
    // Without both products there is no level to compute an intercept from.
    if (a < 0 || b < 0) {
        return insufficient;
    }
    const double p3L = SlotPoint(store, a).y;
    const double p3H = SlotPoint(store, b).y;
    const double left = (upper.y - p3L) * 0.5 + lower.y;
    const double right = (lower.y - p3H) * 0.5 + upper.y;
    return QStringLiteral("Left IIP3=%1dB, Right IIP3=%2dB")
        .arg(Decibels(left, locale), Decibels(right, locale));
}

QString MinMaxText(const TraceStore &store, const QLocale &locale)
{
    double max = -140.0;
    double min = 120.0;
    const auto &points = store.Measurement.points;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double y = points[i].y;
        if (y > max) {
            max = y;
        }
        if (y < min) {
            min = y;
        }
    }
    return QStringLiteral("Min=%1dB, Max=%2dB, Range=%3dB")
        .arg(Decibels(min, locale), Decibels(max, locale), Decibels(max - min, locale));
}

QString DistortionText(const TraceStore &store, const QLocale &locale)
{
    if (store.ps[0] < 0 || store.size() == 0) {
        return {};
    }
    const TracePoint &fundamental = SlotPoint(store, 0);
    const double fracWidth = SearchWidth(store);
    // Slot 0 is the fundamental itself, so only a later slot counts as a harmonic.
    const int h2 = FindPeak(store, 2 * fundamental.x, fracWidth);
    if (h2 <= 0) {
        return QStringLiteral("Cannot find IDM2 maxima for distortion calculation");
    }
    const QString imd2 = Decibels(SlotPoint(store, h2).y - fundamental.y, locale);
    const int h3 = FindPeak(store, 3 * fundamental.x, fracWidth);
    if (h3 <= 0) {
        return QStringLiteral("IMD2=%1dB").arg(imd2);
    }
    const QString imd3 = Decibels(SlotPoint(store, h3).y - fundamental.y, locale);
    return QStringLiteral("IMD2=%1dB, IMD3=%2dB").arg(imd2, imd3);
}

QString MeasurementText(const TraceStore &store, int shown, const MeasurementChoice &choice,
                        const QLocale &locale)
{
    if (choice.iip3) {
        return IIP3Text(store, shown, locale);
    }
    if (choice.minMax) {
        return MinMaxText(store, locale);
    }
    if (choice.distortion) {
        return DistortionText(store, locale);
    }
    return {};
}

} // namespace QV
