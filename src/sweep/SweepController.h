#pragma once

#include "core/Decimal.h"
#include "core/UserMessage.h"
#include "sweep/FrequencyRange.h"
#include "sweep/Oscillators.h"
#include "sweep/TraceStore.h"

#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace QV {

// What a sweep start reads from the window's controls, taken when the start is made.
struct SweepSettings {
    Decimal center = Decimal::exact(150);     // centerFreqBox value, MHz
    Decimal span = Decimal::exact(300);       // spanFreqBox value, MHz
    QString points = QStringLiteral("  300"); // mPointsBox text
    int averageIndex = 0;                     // averageBox selected index, -1 for none
    int rbwIndex = 0;                         // rbwBox selected index, -1 for none
    QString attenuator = QStringLiteral("auto");
    bool logarithmic = false; // logScaleBox
    bool normalized = false;  // normalizeToolStripMenuItem
    int maxLevel = 0;
    int minLevel = -120;
    OscillatorSettings oscillators;
};

// What a sweep start shows besides the trace: its bounds (range, axes, title, center step) and the
// point step for "VBW:".
struct SweepDisplay : Bounds {
    QString vbwText; // actResBox
};

// The scan a sweep start posts after its commands.
struct ScanRequest {
    std::int64_t startHz = 0;
    std::int64_t stopHz = 0;
    int points = 0;
    // The command as the analyzer receives it.
    QString text() const;
};

// Everything a handler asks the window to do, to be applied in this order: display, buttons,
// the commands (handed to the serial thread as they are), the scan, then the message box.
struct SweepEffects {
    std::optional<SweepDisplay> display;
    std::optional<QString> runCaption; // new text of ContinousSweep, "Run" or "STOP"
    std::optional<bool> singleEnabled; // new enabled state of SingleSweep
    std::vector<QString> commands;
    std::optional<ScanRequest> scan;
    bool traceRebuilt = false; // both series were rebuilt; markers are gone
    std::optional<UserMessage> message;
};

// One step of the "Auto settings" preset, for the window to apply in order. The window's own change
// handlers fire as they would for the user's change; StartContinuousRun means: call RunContinuous.
struct PresetChange {
    enum class Control {
        mPointsBoxText,
        averageBoxText,
        rbwBoxIndex,
        speedBoxValue,
        sweepBoxIndex,
        maxLevel,
        minLevel,
        attenuatorBoxText,
        MarkersBoxText,
        logScaleBox,
        spurBox,
        spanFreqBox,
        centerFreqBox,
        StartContinuousRun,
    };
    Control control;
    std::variant<std::monostate, QString, int, bool, Decimal> value;
};

// Sweep control: starting, chaining and stopping sweeps, the fresh-start rule, and the sweep
// fields. Lives on the window thread; the window reports every posted scan's end exactly once,
// through dataEnd or scanFailed.
class SweepController {
public:
    static constexpr std::array<int, 16> bandwidth{0, 3000, 10000, 30000, 100000, 300000, 600000};
    static constexpr std::array<int, 16> averagingOptions{0, -1, -2, 2, 4, 8, 16, 32};

    explicit SweepController(TraceStore &store);

    SweepEffects StartSweep(int cont, const SweepSettings &settings);
    // The window selects the chart page before calling these (its page change marks a fresh start).
    SweepEffects SingleSweep_Click(const SweepSettings &settings);
    SweepEffects ContinousSweep_Click(const SweepSettings &settings);
    std::vector<PresetChange> autoAttenuate_Click(const SweepSettings &settings);
    // "STOP" and a continuous start: the last step of the preset.
    SweepEffects RunContinuous(const SweepSettings &settings);
    // The sweep-end mark of the oldest scan in flight; findPeaks runs between clearing the fresh
    // start and chaining the next sweep. A search that fails (returns false) ends the run: no next
    // sweep and no "resume".
    SweepEffects dataEnd(const SweepSettings &settings, const std::function<bool()> &findPeaks = {});
    // The oldest scan in flight ended without its sweep end because it could not be sent: the run
    // is over.
    SweepEffects scanFailed();
    // The oldest scan in flight ended without its sweep end although it went out (no answer, or
    // one cut short): a run goes on with its next sweep, a single sweep ends.
    SweepEffects scanUnanswered(const SweepSettings &settings);
    SweepEffects timer2_Tick(const SweepSettings &settings);

    // The fresh-start rule: each marks the next sweep as a fresh start.
    void centerFreqBox_ValueChanged() { precharge = 1; }
    void spanFreqBox_ValueChanged() { precharge = 1; }
    void attenuatorBox_SelectedIndexChanged() { precharge = 1; }
    void tabControl1_SelectedIndexChanged() { precharge = 1; }
    void logScaleBox_CheckedChanged() { precharge = 1; }
    void modeBox_SelectedIndexChanged() { precharge = 1; }
    // False (nothing changed) for an index outside the averaging table.
    bool averageBox_SelectedIndexChanged(int selectedIndex);
    // Chart drag, point menu, center double-click, settings loaded.
    void markFreshStart() { precharge = 1; }

    // Field copies of the Settings page boxes. The text handlers return false for a text that is
    // no whole number and keep the field.
    void firstIFBox_ValueChanged(Decimal value) { firstIF = value.truncated(); }
    void secondIFBox_ValueChanged(Decimal value) { secondIF = value.truncated(); }
    void thirdIFBox_ValueChanged(Decimal value) { thirdIF = value.truncated(); }
    bool firstLOBox_SelectedIndexChanged(const QString &text);
    bool secondLOBox_SelectedIndexChanged(const QString &text);
    bool thirdLOBox_SelectedIndexChanged(const QString &text);
    void speedBox_ValueChanged(Decimal value) { speed = static_cast<int>(value.truncated()); }
    bool RXBox_SelectedIndexChanged(const QString &text);

    // The sweep fields AddPoint needs for the scan now being filled.
    AccumulationContext accumulationContext(bool logScale, bool subtract) const;
    // "{" of the scan now being filled.
    void sweepStarted() { store_.measurement = 0; }

    bool running() const { return stopCaption_; } // ContinousSweep reads "STOP"
    bool singleEnabled() const { return singleEnabled_; }
    int scansInFlight() const { return static_cast<int>(scans_.size()); }
    // The sweep being filled is a fresh start.
    int precharging() const { return scans_.empty() ? 0 : scans_.front().precharging; }

    std::int64_t minFreq = 0;
    std::int64_t maxFreq = 20'000'000;
    std::int64_t centerFreq = 0;
    int continous = 0;
    int timerTick = 0;
    int precharge = 1;
    int averaging = 0;
    double mBucketStepF = 0.0;
    QString attenuation = QStringLiteral("auto");
    std::int64_t firstIF = 433'800'000;
    std::int64_t secondIF = 0;
    std::int64_t thirdIF = 10'700'000;
    int firstLO = 1;
    int secondLO = 0;
    int thirdLO = -1;
    int speed = 30;
    int RX = 0;

private:
    // What a posted scan fills with: its own range and fresh-start flag.
    struct Scan {
        std::int64_t minFreq;
        std::int64_t maxFreq;
        int precharging;
    };

    std::optional<QString> refusal(const SweepSettings &settings) const;
    SweepEffects refuse(const QString &text);
    // The run is over: "Run" again, and "Single" too once no scan is left in flight.
    SweepEffects endRun();

    TraceStore &store_;
    std::deque<Scan> scans_;
    bool stopCaption_ = false;
    bool singleEnabled_ = true;
};

} // namespace QV
