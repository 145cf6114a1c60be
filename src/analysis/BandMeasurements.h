#pragma once

#include "analysis/BandSetup.h"
#include "sweep/TraceStore.h"

#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace QV {

// The equivalent noise bandwidth of the resolution filter as a multiple of its 3 dB width, as for
// a Gaussian filter: a point reads the power density times this bandwidth.
inline constexpr double kNoiseBandwidthFactor = 1.065;

// A band of the sweep in MHz; points on either edge belong to it.
struct Band {
    double loMHz = 0.0;
    double hiMHz = 0.0;
    double widthMHz() const { return hiMHz - loMHz; }
};

// The factor that turns a sum of point powers into the power in their band: point spacing over the
// filter's noise bandwidth when the resolution bandwidth is a known number, else 1 (one point, one bin).
double ChannelScale(double pointSpacingHz, std::optional<double> rbwHz);

struct OccupiedBandwidth {
    double widthHz = 0.0;
    double lowMHz = 0.0;
    double highMHz = 0.0;
};

// Where the adjacent channels of an ACPR measurement lie: centers at +-spacing and +-2 spacing.
struct AcprSetup {
    double centerMHz = 0.0;
    double mainWidthMHz = 0.0;
    double spacingMHz = 0.0;
    double adjacentWidthMHz = 0.0;
};

// The main channel's power and the four adjacent channels relative to it, lowest frequency first
// (-2, -1, +1, +2 spacings); NaN for a channel without points.
struct AcprResult {
    double mainDb = 0.0;
    std::array<double, 4> adjacentDbc{};
};

// Power in bands of one sweep. load() takes the levels once (a running sum of linear power), so
// every band after that costs a binary search, whatever the point count.
class BandMeasurements {
public:
    // Points must ascend in x with an even spacing, as every sweep lays them out; NaN levels carry
    // no power.
    void load(const std::vector<TracePoint> &points);
    // The same from plain arrays, index for index: the levels as shown, in any unit.
    void load(std::span<const double> mhz, std::span<const double> levels);

    // The spacing of the loaded points in MHz, 0 with fewer than two.
    double spacingMHz() const { return spacingMHz_; }
    // From the first point to one spacing past the last: the whole sweep.
    Band wholeSweep() const;

    // 10 log10 of the scaled sum of the band's point powers; nothing when no point is in the band.
    std::optional<double> channelPowerDb(const Band &band, double scale) const;

    // The width that holds `percent` of the band's power, from the frequency below which half the
    // rest lies to the one above which the other half lies. Each point's power is spread evenly
    // over its own spacing, so a carrier between two points reads a width below one spacing.
    std::optional<OccupiedBandwidth> occupiedBandwidth(const Band &band, double percent) const;

    // Nothing when the main channel holds no point or no power.
    std::optional<AcprResult> acpr(const AcprSetup &setup, double scale) const;

private:
    // One pass over n points, each a (MHz, level) pair.
    template <typename Point> void loadFrom(std::size_t n, Point point);
    // [first, last) of the points inside the band.
    std::pair<std::size_t, std::size_t> indices(const Band &band) const;
    double frequencyAt(double cumulative, std::size_t first, std::size_t last) const;

    std::vector<double> x_;
    std::vector<float> power_;
    std::vector<double> cumulative_; // cumulative_[i]: power of the points before i
    double spacingMHz_ = 0.0;
};

// What the title line and the remote result show; `unit` is the suffix of the shown level unit.
struct BandText {
    QString text;
    std::vector<double> numbers; // the remote result, in its order; empty when there is no result
    std::optional<OccupiedBandwidth> edges;
};

BandText ChannelPowerText(const BandMeasurements &m, const Band &band, double scale, const QString &unit,
                          const QLocale &locale);
BandText OccupiedBandwidthText(const BandMeasurements &m, const Band &band, double percent,
                               const QLocale &locale);
BandText AcprText(const BandMeasurements &m, const AcprSetup &setup, double scale, const QString &unit,
                  const QLocale &locale);

} // namespace QV
