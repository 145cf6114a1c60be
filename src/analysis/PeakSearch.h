#pragma once

#include "analysis/Markers.h"
#include "analysis/Measurements.h"
#include "sweep/TraceStore.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace QV {

// Everything a search reads from the window, as it stands at the end of the sweep.
struct PeakSearchInputs {
    QString peakWidthText = QStringLiteral("20"); // peakWidthBox
    QString peakDeltaText = QStringLiteral("20"); // peakDeltaBox
    std::optional<int> markers = 4;               // MarkersBox's count; nullopt: its text is none
    bool deltaLevelMarkers = true;
    bool deltaFrequencyMarkers = false;
    MeasurementChoice measurement;
    std::int64_t spanHz = 0; // as GetSpan returns it
    QLocale locale;
    // The levels as shown (the amplitude chain applied), index for index with the trace; empty: the
    // points' own. Peaks are ranked, labelled and measured on these, in `unit`.
    std::span<const double> levels;
    QString unit = QStringLiteral("dB");
};

enum class PeakSearchOutcome {
    Complete,
    BadPeakWidth,   // nothing changed
    BadPeakDelta,   // nothing changed
    BadMarkerCount, // old markers removed and slots refilled, but nothing drawn and no new text
};

struct PeakSearchResult {
    PeakSearchOutcome outcome = PeakSearchOutcome::Complete;
    int candidates = 0;      // peaks the scan found
    int shown = 0;           // S, the markers drawn
    QString measurementText; // only set when Complete
};

// The end-of-sweep peak search. Keeps its working copy of the levels and its candidate list
// between searches, so once sized to the trace a search allocates nothing.
class PeakSearch {
public:
    PeakSearchResult FindPeaks(TraceStore &store, const PeakSearchInputs &inputs);
    // What FindPeaks will make of the inputs' texts, without searching: Complete when all three read.
    static PeakSearchOutcome CheckInputs(const PeakSearchInputs &inputs);

    // The candidates of the last scan, ascending point indices.
    const std::vector<int> &candidates() const { return candidates_; }

private:
    // Half-widths up to this are walked whole.
    static constexpr int kShortHalfWidth = 4;

    void Scan(int width, double delta);
    void FillSlots(TraceStore &store) const;

    std::vector<float> levels_;
    std::vector<int> candidates_;
};

} // namespace QV
