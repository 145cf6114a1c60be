#pragma once

#include "core/Choice.h"
#include "core/Decimal.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace QV {

// The auxiliary oscillator boxes of the Settings page, as they stand at a sweep start.
struct OscillatorSettings {
    Choice trackingLOBox = QStringLiteral("-1"); // oscillator number, -1 = off
    Decimal trackingBox;                         // Hz offset
    bool directCheck = false;                    // relative to the center instead of the first IF
    Choice sigGen1LOBox = QStringLiteral("-1");
    Decimal sigGen1Box; // Hz
    Choice sigGen2LOBox = QStringLiteral("-1");
    Decimal sigGen2Box;
    // Parts per 10^9 for oscillators 0, 1, 2 and 3..5: LOCorrection0, 1, 2, 345.
    std::array<Decimal, 4> corrections{};
};

// The tracking oscillator and the two signal generators.
enum class OscillatorStage { Tracking = 4, SignalGenerator1 = 5, SignalGenerator2 = 6 };

// freq trimmed by the correction of oscillator LO: trunc((c + 1e9) * freq / 1e9); unchanged for
// other oscillator numbers or a zero correction.
std::int64_t Correct(std::int64_t freq, int LO, const OscillatorSettings &settings);

// Appends "v n" and "o f" for a stage that is switched on. False when the stage's oscillator text
// is no whole number (nothing appended).
bool SetVFO(OscillatorStage stage, std::int64_t freq, const OscillatorSettings &settings,
            std::vector<QString> &commands);

// The three settings of a sweep start, in the order tracking, signal generator 1, signal generator 2.
// Stops at the first stage whose oscillator text is no whole number and returns false.
bool OscillatorCommands(std::int64_t centerFreq, std::int64_t firstIF, const OscillatorSettings &settings,
                        std::vector<QString> &commands);

// The oscillator text that is no whole number, or an empty text when all three are.
QString InvalidOscillatorText(const OscillatorSettings &settings);

// "p 0 {0}" for a spurNoiseBox selection.
QString spurNoiseBox_SelectedIndexChanged(int selectedIndex);

} // namespace QV
