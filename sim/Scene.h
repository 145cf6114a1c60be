#pragma once

#include "DeviceState.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace sim {

struct Carrier {
    std::int64_t hz;
    double dbm; // level at the analyzer's input
};

// The raw reading the analyzer sends for a level: (dB + 128) x 32, rounded, clamped to 16 bits.
std::uint16_t RawFromDb(double db);
double DbFromRaw(std::uint16_t raw);

// A noiseless spectrum: receiver noise that follows the RBW, and carriers seen through a Gaussian
// RBW filter with a peak detector over each point's share of the span, plus the local oscillator's
// phase-noise skirt. Attenuation lowers every carrier by its dB; the receiver's own floor stays.
class Scene {
public:
    explicit Scene(std::vector<Carrier> carriers);

    // "default", "twotone", "harmonics"; empty for an unknown name.
    static std::optional<Scene> Preset(std::string_view name);
    static std::span<const std::string_view> PresetNames();

    const std::vector<Carrier> &Carriers() const { return carriers_; }

    double NoiseFloorDb(const DeviceState &state) const;

    // Level at one point of the state's scan (the scan range sets the point spacing and auto RBW).
    double LevelDb(std::int64_t hz, const DeviceState &state) const;

    // Levels of the points of the state's scan: point i is at start + (stop - start) * i / points.
    void Levels(const DeviceState &state, std::span<double> out) const;

    static std::int64_t PointHz(const DeviceState &state, int index);

private:
    struct Shape {
        double floorMw;
        double rbwHz;
        double halfBinHz;
        double attenuationGain;
    };
    Shape ShapeFor(const DeviceState &state) const;
    double LevelDb(std::int64_t hz, const Shape &shape) const;

    std::vector<Carrier> carriers_;
    std::vector<double> carrierMw_;
};

} // namespace sim
