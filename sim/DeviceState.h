#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace sim {

// What the analyzer remembers between commands; the scene reads it to shape the spectrum.
struct DeviceState {
    static constexpr double kMinAutoRbwHz = 3'000.0;
    static constexpr double kMaxAutoRbwHz = 600'000.0;
    static constexpr int kOscillators = 6;

    std::optional<double> attenuationDb; // empty = "attenuate auto"
    std::optional<double> rbwKhz;        // empty = "rbw auto"
    bool paused = false;
    int oscillator = 0;
    std::array<std::int64_t, kOscillators> oscillatorHz{};
    std::map<long, long> registers;

    // The range of the last (or the coming) scan; auto RBW and the point spacing follow it.
    std::int64_t scanStartHz = 0;
    std::int64_t scanStopHz = 300'000'000;
    int scanPoints = 300;

    void SetSweep(std::int64_t startHz, std::int64_t stopHz, int points)
    {
        scanStartHz = startHz;
        scanStopHz = stopHz;
        scanPoints = points;
    }

    // Spacing of the scan's points; 0 for a zero-span scan.
    double StepHz() const
    {
        return scanPoints > 0 ? static_cast<double>(scanStopHz - scanStartHz) / scanPoints : 0.0;
    }

    // With "rbw auto" the analyzer fits the filter to the point spacing, as a real one does.
    double RbwHz() const;

    // "attenuate auto" keeps the attenuator out: every scene stays below the mixer's limit.
    double AttenuationDb() const { return attenuationDb.value_or(0.0); }
};

} // namespace sim
