#include "Scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace sim {

namespace {

// Receiver noise: -174 dBm/Hz thermal plus a 24 dB noise figure, integrated over the RBW.
constexpr double kNoiseDensityDbmHz = -150.0;
// Phase noise of the local oscillator at 10 kHz offset, falling 20 dB per decade beyond.
constexpr double kPhaseNoiseDbcHz = -85.0;
constexpr double kPhaseNoiseCornerHz = 10'000.0;
// exp(-4 ln 2 x^2): a Gaussian power response that is 3 dB down at +-RBW/2.
constexpr double kGaussK = 2.772588722239781;

double DbmToMw(double dbm)
{
    return std::pow(10.0, dbm / 10.0);
}

// Third-order products of an amplifier with an input intercept of +15 dBm.
constexpr double kTwoToneIip3Dbm = 15.0;
constexpr double kToneA = -10.0;
constexpr double kToneB = -12.0;

struct PresetEntry {
    std::string_view name;
    std::vector<Carrier> (*carriers)();
};

const std::array<PresetEntry, 4> kPresets{{
    {"default",
     [] {
         return std::vector<Carrier>{{30'000'000, -25.0},
                                     {88'000'000, -45.0},
                                     {144'000'000, -30.0},
                                     {200'000'000, -60.0},
                                     {245'000'000, -75.0}};
     }},
    {"twotone",
     [] {
         return std::vector<Carrier>{{100'000'000, kToneA},
                                     {101'000'000, kToneB},
                                     {99'000'000, 2 * kToneA + kToneB - 2 * kTwoToneIip3Dbm},
                                     {102'000'000, 2 * kToneB + kToneA - 2 * kTwoToneIip3Dbm}};
     }},
    {"harmonics",
     [] {
         return std::vector<Carrier>{{50'000'000, -20.0}, {100'000'000, -50.0}, {150'000'000, -60.0}};
     }},
    // One carrier for the amplitude chain and the limit lines.
    {"carrier",
     [] {
         return std::vector<Carrier>{{100'000'000, -40.0}};
     }},
}};

const std::array<std::string_view, kPresets.size()> kPresetNames{kPresets[0].name, kPresets[1].name,
                                                                 kPresets[2].name, kPresets[3].name};

} // namespace

std::uint16_t RawFromDb(double db)
{
    const double raw = std::round((db + 128.0) * 32.0);
    return static_cast<std::uint16_t>(std::clamp(raw, 0.0, 65535.0));
}

double DbFromRaw(std::uint16_t raw)
{
    return raw / 32.0 - 128.0;
}

Scene::Scene(std::vector<Carrier> carriers) : carriers_(std::move(carriers))
{
    for (const Carrier &carrier : carriers_)
        carrierMw_.push_back(DbmToMw(carrier.dbm));
}

std::optional<Scene> Scene::Preset(std::string_view name)
{
    for (const PresetEntry &entry : kPresets) {
        if (entry.name == name)
            return Scene(entry.carriers());
    }
    return std::nullopt;
}

std::span<const std::string_view> Scene::PresetNames()
{
    return kPresetNames;
}

Scene::Shape Scene::ShapeFor(const DeviceState &state) const
{
    const double rbw = state.RbwHz();
    return Shape{DbmToMw(kNoiseDensityDbmHz + 10.0 * std::log10(rbw)), rbw, std::abs(state.StepHz()) / 2.0,
                 DbmToMw(-state.AttenuationDb())};
}

double Scene::NoiseFloorDb(const DeviceState &state) const
{
    return 10.0 * std::log10(ShapeFor(state).floorMw);
}

double Scene::LevelDb(std::int64_t hz, const Shape &shape) const
{
    static const double phaseNoiseMwPerHz = DbmToMw(kPhaseNoiseDbcHz);
    double carriersMw = 0.0;
    for (std::size_t i = 0; i < carriers_.size(); ++i) {
        // The peak detector sees the carrier at the nearest frequency within the point's bin.
        const double offset =
            std::max(0.0, std::abs(static_cast<double>(hz - carriers_[i].hz)) - shape.halfBinHz);
        const double x = offset / shape.rbwHz;
        // Beyond six RBWs the filter's own response is below 1e-43: only the skirt is left.
        const double filter = x < 6.0 ? std::exp(-kGaussK * x * x) : 0.0;
        const double fade = x < 6.0 ? 1.0 - std::exp(-x * x) : 1.0;
        const double ratio = kPhaseNoiseCornerHz / std::max(offset, kPhaseNoiseCornerHz);
        // Faded in over the filter's own width so the peak itself reads the carrier's level exactly.
        const double skirt = phaseNoiseMwPerHz * ratio * ratio * shape.rbwHz * fade;
        carriersMw += carrierMw_[i] * (filter + skirt);
    }
    return 10.0 * std::log10(shape.floorMw + carriersMw * shape.attenuationGain);
}

double Scene::LevelDb(std::int64_t hz, const DeviceState &state) const
{
    return LevelDb(hz, ShapeFor(state));
}

std::int64_t Scene::PointHz(const DeviceState &state, int index)
{
    const std::int64_t span = state.scanStopHz - state.scanStartHz;
    // Spans up to a few GHz times 100,000 points stay far inside 64 bits.
    return state.scanStartHz + span * index / state.scanPoints;
}

void Scene::Levels(const DeviceState &state, std::span<double> out) const
{
    const Shape shape = ShapeFor(state);
    const int points = std::min<int>(state.scanPoints, static_cast<int>(out.size()));
    for (int i = 0; i < points; ++i)
        out[i] = LevelDb(PointHz(state, i), shape);
}

} // namespace sim
