#pragma once

#include "sweep/TraceStore.h"

#include <QLocale>
#include <QString>

#include <span>

namespace QV {

// The check marks of the Calculate menu's "IIP3", "Min Max" and "Distortion" items.
struct MeasurementChoice {
    bool iip3 = false;
    bool minMax = false;
    bool distortion = false;
};

// Each takes the levels as shown, index for index with the trace (empty: the points' own), and
// names absolute levels in their unit; differences stay in dB.

// Third-order intercepts of the two strongest markers, from their products among the first
// `shown` markers.
QString IIP3Text(const TraceStore &store, int shown, const QLocale &locale,
                 std::span<const double> levels = {}, const QString &unit = QStringLiteral("dB"));

// Lowest and highest level of the trace, point 0 left out.
QString MinMaxText(const TraceStore &store, const QLocale &locale, std::span<const double> levels = {},
                   const QString &unit = QStringLiteral("dB"));

// Second and third harmonic of the strongest marker, relative to it.
QString DistortionText(const TraceStore &store, const QLocale &locale, std::span<const double> levels = {});

// The text of the first checked item in the order IIP3, Min Max, Distortion; empty when none is.
QString MeasurementText(const TraceStore &store, int shown, const MeasurementChoice &choice,
                        const QLocale &locale, std::span<const double> levels = {},
                        const QString &unit = QStringLiteral("dB"));

} // namespace QV
