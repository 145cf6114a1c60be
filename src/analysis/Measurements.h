#pragma once

#include "sweep/TraceStore.h"

#include <QLocale>
#include <QString>

namespace QV {

// The check marks of the Calculate menu's "IIP3", "Min Max" and "Distortion" items.
struct MeasurementChoice {
    bool iip3 = false;
    bool minMax = false;
    bool distortion = false;
};

// Third-order intercepts of the two strongest markers, from their products among the first
// `shown` markers.
QString IIP3Text(const TraceStore &store, int shown, const QLocale &locale);

// Lowest and highest level of the trace, point 0 left out.
QString MinMaxText(const TraceStore &store, const QLocale &locale);

// Second and third harmonic of the strongest marker, relative to it.
QString DistortionText(const TraceStore &store, const QLocale &locale);

// The text of the first checked item in the order IIP3, Min Max, Distortion; empty when none is.
QString MeasurementText(const TraceStore &store, int shown, const MeasurementChoice &choice,
                        const QLocale &locale);

} // namespace QV
