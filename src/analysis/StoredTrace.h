#pragma once

#include "core/UserMessage.h"
#include "sweep/TraceStore.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <span>

namespace QV {

// The check marks of "Subtract", "Show stored" and "Normalize..."; `subtract` is what AddPoint reads.
struct StorageMenuState {
    bool subtract = false;
    bool showStored = false;
    bool normalized = false;
};

// Level axis bounds in dB.
struct LevelAxis {
    double maximum = 0.0;
    double minimum = 0.0;
    friend bool operator==(const LevelAxis &, const LevelAxis &) = default;
};

// The normalization levels accepted, inclusive.
inline constexpr double kLowestNormalizeLevel = -120.0;
inline constexpr double kHighestNormalizeLevel = 20.0;

// "Store": the live trace, as drawn, becomes the stored trace.
void Store(TraceStore &store);

// "Subtract": flips subtraction.
void ToggleSubtract(StorageMenuState &state);

// "Show stored": shows or hides the stored trace by the item's own check mark.
void ToggleShowStored(TraceStore &store, StorageMenuState &state);

// The axis while normalized: centred on 0 dB, half the level range each way (whole dB division).
LevelAxis NormalizedLevelAxis(int maxLevel, int minLevel);

// Switches normalization on at `level` dB: stores the live trace minus the level and switches
// subtraction on. Returns the axis to show.
LevelAxis NormalizeOn(TraceStore &store, StorageMenuState &state, double level, int maxLevel, int minLevel);

// Switches normalization and subtraction off; the stored trace stays. Returns the axis to show.
LevelAxis NormalizeOff(StorageMenuState &state, int maxLevel, int minLevel);

// The level axis while the stored trace is subtracted: symmetric about 0 dB, each end the
// smallest multiple of 10 dB, at least 10, that holds every finite level (non-finite ones are
// left out; no finite level gives -/+10).
LevelAxis SymmetricLevelRange(std::span<const double> levels);
LevelAxis SymmetricLevelRange(std::span<const TracePoint> points);

// getLevel's parse of levelBox in the user's locale: a number, or the description of why not.
struct LevelParse {
    std::optional<double> level;
    QString error;
};
LevelParse ParseLevel(const QString &text, const QLocale &locale);

// The dialog's text as a normalization level, or the message to show instead ("Error" for a text
// that is no number, "Out of Range" for a level outside the accepted range).
struct NormalizeRequest {
    std::optional<double> level;
    std::optional<UserMessage> message;
};
NormalizeRequest ReadNormalizeLevel(const QString &text, const QLocale &locale);

} // namespace QV
