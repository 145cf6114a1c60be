/*
 * Turns one sweep's levels into linear power and answers questions about bands of it: the power in
 * a channel, the width holding a share of the power, and the ratio of neighbouring channels to a
 * main one. A load call must come first, since it fills the frequencies, the point powers and the
 * running sum that the queries read. The queries map a band to a range of point indices and
 * subtract two entries of the running sum. The text functions at the end call one query and format
 * its result, or say why there is none.
 */
#include "analysis/BandMeasurements.h"

#include "core/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace QV {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Points closer to an edge than this (a thousandth of a Hz) count as on it.
constexpr double kEdgeToleranceMHz = 1e-9;

QString Decibels(double value, const QLocale &locale)
{
    return std::isnan(value) ? QStringLiteral("---") : FormatFixed(value, 2, locale);
}

QString Megahertz(double mhz, const QLocale &locale)
{
    return FormatFixed(mhz, 3, locale);
}

} // namespace

double ChannelScale(double pointSpacingHz, std::optional<double> rbwHz)
{
    // An unknown or non-positive width leaves the plain sum. Otherwise points closer than the
    // filter's noise bandwidth count the same power repeatedly, and the factor undoes that: 1000
    // Hz spacing with a 3000 Hz filter gives 1000 / 3195, about 0.313.
    if (!rbwHz || *rbwHz <= 0.0 || pointSpacingHz <= 0.0)
        return 1.0;
    return pointSpacingHz / (kNoiseBandwidthFactor * *rbwHz);
}

template <typename Point> void BandMeasurements::loadFrom(std::size_t n, Point point)
{
    x_.resize(n);
    power_.resize(n);
    // One entry more than there are points, so the power of points [first, last) is
    // cumulative_[last] - cumulative_[first] even when last is n. Levels of 0, 10 and NaN dB give
    // powers 1, 10, 0 and sums 0, 1, 11, 11.
    cumulative_.resize(n + 1);
    // Single precision is a millionth of a dB here, and its exponential is twice as fast.
    constexpr float toNeper = static_cast<float>(std::numbers::ln10 / 10.0);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto [mhz, level] = point(i);
        x_[i] = mhz;
        const float y = static_cast<float>(level);
        // A NaN added to the running sum would spoil the entries after it, so such a point counts
        // as zero power.
        const float p = std::isnan(y) ? 0.0f : std::exp(y * toNeper);
        power_[i] = p;
        cumulative_[i] = sum;
        sum += p;
    }
    cumulative_[n] = sum;
    spacingMHz_ = n < 2 ? 0.0 : (x_[n - 1] - x_[0]) / static_cast<double>(n - 1);
}

void BandMeasurements::load(const std::vector<TracePoint> &points)
{
    loadFrom(points.size(), [&](std::size_t i) { return std::pair{points[i].x, points[i].y}; });
}

void BandMeasurements::load(std::span<const double> mhz, std::span<const double> levels)
{
    loadFrom(std::min(mhz.size(), levels.size()), [&](std::size_t i) {
        return std::pair{mhz[i], levels[i]};
    });
}

Band BandMeasurements::wholeSweep() const
{
    if (x_.empty())
        return {};
    // A point stands for one spacing, so 101 points from 100 to 200 MHz make a band 101 MHz wide.
    // The extra spacing adds no point to the sums.
    return {x_.front(), x_.back() + spacingMHz_};
}

std::pair<std::size_t, std::size_t> BandMeasurements::indices(const Band &band) const
{
    // The edges may come in either order. The tolerance keeps a point that rounding has put just
    // outside an edge.
    const double lo = std::min(band.loMHz, band.hiMHz) - kEdgeToleranceMHz;
    const double hi = std::max(band.loMHz, band.hiMHz) + kEdgeToleranceMHz;
    const auto first = std::lower_bound(x_.begin(), x_.end(), lo);
    // Searching from first keeps last from falling below it, so an empty band comes out as first
    // == last.
    const auto last = std::upper_bound(first, x_.end(), hi);
    return {static_cast<std::size_t>(first - x_.begin()), static_cast<std::size_t>(last - x_.begin())};
}

std::optional<double> BandMeasurements::channelPowerDb(const Band &band, double scale) const
{
    const auto [first, last] = indices(band);
    if (first >= last)
        return std::nullopt;
    double sum = cumulative_[last] - cumulative_[first];
    // A band far below the power summed before it is lost in the running sum's rounding: add it up.
    if (sum <= cumulative_[last] * 1e-9) {
        sum = 0.0;
        for (std::size_t i = first; i < last; ++i)
            sum += power_[i];
    }
    // Points that carry no power give a sum of zero and so minus infinity here, not an empty
    // result; acpr tests for that. Two points at 0 dB with scale 1 give 3.01 dB.
    return 10.0 * std::log10(sum * scale);
}

// Finds where the running sum reaches a given value, taking a point's power as spread half a
// spacing to either side of it. With powers 1 and 3 the sums are 0, 1, 4; a value of 2 falls in
// the second point, a third of the way through, so the result is that point's frequency minus a
// sixth of a spacing.
double BandMeasurements::frequencyAt(double cumulative, std::size_t first, std::size_t last) const
{
    // The point whose share of power holds `cumulative`: the last i with cumulative_[i] <= it.
    const auto begin = cumulative_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = cumulative_.begin() + static_cast<std::ptrdiff_t>(last);
    auto it = std::upper_bound(begin, end, cumulative);
    std::size_t i = static_cast<std::size_t>(it - cumulative_.begin());
    // A value rounded to just below the first sum would otherwise step to a point before the band.
    i = i == first ? first : i - 1;
    // Points of no power hold none of it: step on to the next that has some.
    while (i + 1 < last && power_[i] <= 0.0f)
        ++i;
    const double within =
        power_[i] > 0.0f ? (cumulative - cumulative_[i]) / static_cast<double>(power_[i]) : 0.0;
    return x_[i] + spacingMHz_ * (std::clamp(within, 0.0, 1.0) - 0.5);
}

std::optional<OccupiedBandwidth> BandMeasurements::occupiedBandwidth(const Band &band, double percent) const
{
    const auto [first, last] = indices(band);
    if (first >= last)
        return std::nullopt;
    const double base = cumulative_[first];
    const double total = cumulative_[last] - base;
    // The negated comparisons also turn away NaN, which a plain "<= 0" would let through.
    if (!(total > 0.0) || !(percent > 0.0) || percent > 100.0)
        return std::nullopt;
    // Half of the remainder is cut at either end: for 99 percent of a total of 200, the edges lie
    // where the sum reaches 1 and 199. The base is added back because cumulative_ counts from the
    // start of the sweep.
    const double outside = total * (1.0 - percent / 100.0) / 2.0;
    OccupiedBandwidth result;
    result.lowMHz = frequencyAt(base + outside, first, last);
    result.highMHz = frequencyAt(base + total - outside, first, last);
    result.widthHz = (result.highMHz - result.lowMHz) * 1e6;
    return result;
}

std::optional<AcprResult> BandMeasurements::acpr(const AcprSetup &setup, double scale) const
{
    const auto channel = [&](double offset, double width) {
        const double center = setup.centerMHz + offset * setup.spacingMHz;
        return channelPowerDb({center - width / 2.0, center + width / 2.0}, scale);
    };
    const std::optional<double> main = channel(0.0, setup.mainWidthMHz);
    // Ratios to a main channel of minus infinity would mean nothing, so a channel with points but
    // no power is refused as well.
    if (!main || !std::isfinite(*main))
        return std::nullopt;
    AcprResult result;
    result.mainDb = *main;
    constexpr std::array<double, 4> offsets = {-2.0, -1.0, 1.0, 2.0};
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        const std::optional<double> adjacent = channel(offsets[k], setup.adjacentWidthMHz);
        // Both levels carry the same scale, so it cancels in the difference: -60 dB beside a main
        // channel of -10 dB reads -50 dBc.
        result.adjacentDbc[k] = adjacent ? *adjacent - *main : kNaN;
    }
    return result;
}

BandText ChannelPowerText(const BandMeasurements &m, const Band &band, double scale, const QString &unit,
                          const QLocale &locale)
{
    const std::optional<double> power = m.channelPowerDb(band, scale);
    if (!power)
        return {QStringLiteral("Channel Power: no points in the band"), {}, std::nullopt};
    // The width is taken as absolute because a band with swapped edges is measured all the same.
    return {QStringLiteral("Channel Power=%1%2 in %3MHz")
                .arg(Decibels(*power, locale), unit, Megahertz(std::abs(band.widthMHz()), locale)),
            {*power},
            std::nullopt};
}

BandText OccupiedBandwidthText(const BandMeasurements &m, const Band &band, double percent,
                               const QLocale &locale)
{
    const std::optional<OccupiedBandwidth> obw = m.occupiedBandwidth(band, percent);
    if (!obw)
        return {QStringLiteral("Occupied Bandwidth: no power in the band"), {}, std::nullopt};
    // The text shows MHz while the numbers are in Hz, hence the opposite conversions here and
    // below.
    return {QStringLiteral("Occupied Bandwidth=%1MHz (%2%), %3MHz to %4MHz")
                .arg(Megahertz(obw->widthHz / 1e6, locale), FormatGeneral(percent, locale),
                     Megahertz(obw->lowMHz, locale), Megahertz(obw->highMHz, locale)),
            {obw->widthHz, obw->lowMHz * 1e6, obw->highMHz * 1e6},
            obw};
}

BandText AcprText(const BandMeasurements &m, const AcprSetup &setup, double scale, const QString &unit,
                  const QLocale &locale)
{
    const std::optional<AcprResult> r = m.acpr(setup, scale);
    if (!r)
        return {QStringLiteral("ACPR: no power in the main channel"), {}, std::nullopt};
    const auto &a = r->adjacentDbc;
    return {QStringLiteral("ACPR Main=%1%2, L2=%3dBc, L1=%4dBc, U1=%5dBc, U2=%6dBc")
                .arg(Decibels(r->mainDb, locale), unit, Decibels(a[0], locale), Decibels(a[1], locale),
                     Decibels(a[2], locale), Decibels(a[3], locale)),
            {r->mainDb, a[0], a[1], a[2], a[3]},
            std::nullopt};
}

} // namespace QV
