#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace QV {

// What the analyzer and the program can do, declared once: the session, the settings reader, the
// remote commands and the sweep all read these.

// Points of one sweep: the analyzer's own limit and the longest entry of the points list.
inline constexpr int kMinPoints = 1;
inline constexpr int kMaxPoints = 100'000;

constexpr bool PointCountAllowed(int points)
{
    return points >= kMinPoints && points <= kMaxPoints;
}

// Peak markers the search can place: the trace's marker slots.
inline constexpr int kMaxMarkers = 50;

// Attenuation in dB the analyzer takes besides "auto".
inline constexpr int kMinAttenuationDb = 0;
inline constexpr int kMaxAttenuationDb = 31;

// The range boxes in MHz: center and span.
inline constexpr std::int64_t kMinCenterMHz = -1000;
inline constexpr std::int64_t kMaxCenterMHz = 1000;
inline constexpr std::int64_t kMinSpanMHz = 0;
inline constexpr std::int64_t kMaxSpanMHz = 1000;

// The band measurements' settings: the share of the power the occupied bandwidth holds, in percent,
// and the ACPR channels' widths and spacing in Hz, where 0 takes a tenth of the span.
inline constexpr double kMinObwPercent = 1.0;
inline constexpr double kMaxObwPercent = 99.99;
inline constexpr double kDefaultObwPercent = 99.0;
inline constexpr std::int64_t kMinAcprHz = 0;
inline constexpr std::int64_t kMaxAcprHz = kMaxSpanMHz * 1'000'000;

// A resolution bandwidth: "auto" or a number of Hz the analyzer offers.
struct Bandwidth {
    int hz = 0; // 0: auto

    bool isAuto() const { return hz == 0; }
    double kHz() const { return hz / 1000.0; }
    friend bool operator==(const Bandwidth &, const Bandwidth &) = default;
};

// The bandwidth list in the order of its entries, "auto" first.
inline constexpr std::array<Bandwidth, 7> kBandwidths{
    {{0}, {3'000}, {10'000}, {30'000}, {100'000}, {300'000}, {600'000}}};

// The bandwidth of list entry `index`; nullopt for no entry.
constexpr std::optional<Bandwidth> BandwidthAt(int index)
{
    if (index < 0 || index >= static_cast<int>(kBandwidths.size()))
        return std::nullopt;
    return kBandwidths[static_cast<std::size_t>(index)];
}

// The averaging list in the order of its entries: 0 off, -1 minimum hold, -2 maximum hold, N > 0
// the averaging weight.
inline constexpr std::array<int, 8> kAveragingModes{0, -1, -2, 2, 4, 8, 16, 32};
// The first entry that averages; the entries from it on are the averaging counts.
inline constexpr int kFirstAverageEntry = 3;

constexpr std::span<const int> AverageCounts()
{
    return std::span<const int>(kAveragingModes).subspan(kFirstAverageEntry);
}

// The averaging mode of list entry `index`; nullopt for no entry.
constexpr std::optional<int> AveragingAt(int index)
{
    if (index < 0 || index >= static_cast<int>(kAveragingModes.size()))
        return std::nullopt;
    return kAveragingModes[static_cast<std::size_t>(index)];
}

} // namespace QV
