#pragma once

#include "core/Choice.h"
#include "core/Decimal.h"
#include "core/InstrumentLimits.h"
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

// What a sweep start reads from the session's state, taken when the start is made: every field a
// start, its chained successors and a reconnect need comes in here.
struct SweepSettings {
    Decimal center = Decimal::exact(150);       // centerFreqBox value, MHz
    Decimal span = Decimal::exact(300);         // spanFreqBox value, MHz
    Choice points = QStringLiteral("  300");    // mPointsBox: the count, its text for a refusal
    std::optional<int> averaging = 0;           // averageBox entry's mode; nullopt: no entry
    std::optional<Bandwidth> rbw = Bandwidth{}; // rbwBox entry; nullopt: no entry
    QString attenuator = QStringLiteral("auto");
    bool logarithmic = false; // logScaleBox
    bool normalized = false;  // normalizeToolStripMenuItem
    int maxLevel = 0;
    int minLevel = -120;
    std::int64_t firstIF = 433'800'000; // firstIFBox, fraction dropped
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
};

// Everything a handler asks the session to do, to be applied in this order: display, the commands
// (handed to the serial thread as they are), the scan, then the message box. Whether a run is going
// on and whether Single may be pressed are the controller's running() and singleEnabled().
struct SweepEffects {
    std::optional<SweepDisplay> display;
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

// Sweep control: starting, chaining and stopping sweeps and the fresh-start rule. Every field a start
// reads comes with its settings. Lives on the window thread; the session reports every posted
// scan's end exactly once, through dataEnd or scanFailed.
class SweepController {
public:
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
    // What the analyzer gets back after a reconnect: a sweep start's settings without its scan, at
    // the last start's center.
    std::vector<QString> reconnectCommands(const SweepSettings &settings) const;

    // The fresh-start rule: a change of range, attenuation, mode, averaging, scale or page, a chart
    // drag, the point menu, a center double-click or settings loaded mark the next sweep.
    void markFreshStart() { precharge = 1; }

    // The sweep fields AddPoint needs for the scan now being filled; averaging is the mode in force.
    AccumulationContext accumulationContext(bool logScale, bool subtract, int averaging) const;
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
    double mBucketStepF = 0.0;

private:
    // What a posted scan fills with: its own range and fresh-start flag.
    struct Scan {
        std::int64_t minFreq;
        std::int64_t maxFreq;
        int precharging;
    };

    std::optional<QString> refusal(const SweepSettings &settings) const;
    SweepEffects refuse(const QString &text);
    // Attenuation, oscillators, then (after "pause" for a start) the bandwidth.
    void appendSettingCommands(std::int64_t center, const SweepSettings &settings, bool pause,
                               std::vector<QString> &commands) const;
    // The run is over: "Run" again, and "Single" too once no scan is left in flight.
    SweepEffects endRun();

    TraceStore &store_;
    std::deque<Scan> scans_;
    bool stopCaption_ = false;
    bool singleEnabled_ = true;
};

} // namespace QV
