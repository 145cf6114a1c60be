#pragma once

#include "sweep/TraceStore.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <span>

namespace QV {

// What a marker label depends on besides its two points: the View menu's check marks, the span as
// GetSpan returns it (for roundFreq) and the user's number format.
struct MarkerFormat {
    bool deltaLevel = true;      // "Delta level markers"
    bool deltaFrequency = false; // "Delta frequency markers"
    std::int64_t spanHz = 0;
    QLocale locale;
};

// The levels a label reads, index for index with the trace (empty: the points' own), and their unit.
struct MarkerLevels {
    std::span<const double> levels;
    QString unit = QStringLiteral("dB");
};

// The label of a marker at `point`; `reference` is the point of slot 0, or nullptr when `point` is
// that reference itself (the reference never shows a difference). `mPoints` feeds roundFreq.
QString MarkerLabel(const TracePoint &point, const TracePoint *reference, int mPoints,
                    const MarkerFormat &format, const QString &unit = QStringLiteral("dB"));

// Turns Measurement point `pi` into a labelled cross of size 8; `pMax` is the reference's point
// index. Indices outside the trace are ignored.
void AddMarker(TraceStore &store, int pi, int pMax, const MarkerFormat &format,
               const MarkerLevels &shown = {});

// Clears the label and the marker style of point `pi`; the marker size stays. Indices outside the
// trace are ignored.
void DeleteMarker(TraceStore &store, int pi);

// The first occupied slot, in level order, whose point lies strictly inside freq -/+ w, where w is
// fracWidth times the trace's frequency extent; -1 when there is none.
int FindPeak(const TraceStore &store, double freq, double fracWidth);

} // namespace QV
