/*
 * Looks up the lowest, highest and start-up value of a numeric setting. Frequencies come from the
 * specs of the center and span boxes, converted from MHz to Hz, and the rest from the instrument's
 * constants and tables, so a change there shows up here as well. Nothing is stored; each call
 * builds its result anew.
 */
#include "remote/ScpiLimits.h"

#include "core/InstrumentLimits.h"
#include "core/SpinBoxTable.h"

#include <cmath>

namespace QV {
namespace {

// A decimal number of MHz times 1e6 can land a hair beside a whole Hz in binary, hence the
// rounding.
double Hz(Decimal mhz)
{
    return std::round(mhz.toDouble() * 1e6);
}

} // namespace

NumericLimits Limits(NumericSetting setting)
{
    const SpinBoxSpec &center = Spec(SpinBox::centerFreqBox);
    const SpinBoxSpec &span = Spec(SpinBox::spanFreqBox);
    switch (setting) {
    case NumericSetting::Center:
        return {Hz(center.minimum), Hz(center.maximum), Hz(center.initial)};
    case NumericSetting::Span:
        return {Hz(span.minimum), Hz(span.maximum), Hz(span.initial)};
    // The farthest a start or a stop can reach is half the widest span beyond the center's range.
    case NumericSetting::Start:
    // Start and stop share their bounds and differ only in the default. With a center range of 0
    // to 100 and a widest span of 100 the bounds would be -50 and 150.
    case NumericSetting::Stop: {
        const double half = Hz(span.maximum) / 2;
        const double start = Hz(center.initial) - Hz(span.initial) / 2;
        const double stop = Hz(center.initial) + Hz(span.initial) / 2;
        return {Hz(center.minimum) - half, Hz(center.maximum) + half,
                setting == NumericSetting::Start ? start : stop};
    }
    case NumericSetting::Points:
        return {kMinPoints, kMaxPoints, 300};
    // The narrowest and the widest entry after "auto".
    case NumericSetting::Bandwidth:
        return {static_cast<double>(kBandwidths[1].hz), static_cast<double>(kBandwidths.back().hz),
                std::nullopt};
    case NumericSetting::Attenuation:
        return {kMinAttenuationDb, kMaxAttenuationDb, std::nullopt};
    case NumericSetting::AverageCount:
        // Taking the first and last entries as bounds relies on a table in ascending order.
        return {static_cast<double>(AverageCounts().front()), static_cast<double>(AverageCounts().back()), 4};
    case NumericSetting::MarkerCount:
        return {0, kMaxMarkers, 4};
    case NumericSetting::ObwPercent:
        return {kMinObwPercent, kMaxObwPercent, kDefaultObwPercent, 2};
    // 0 is a tenth of the span.
    case NumericSetting::AcprMainWidth:
    case NumericSetting::AcprSpacing:
    case NumericSetting::AcprAdjacentWidth:
        return {static_cast<double>(kMinAcprHz), static_cast<double>(kMaxAcprHz), 0.0};
    }
    return {};
}

} // namespace QV
