#include "remote/ScpiLimits.h"

#include "sweep/SpinBoxTable.h"
#include "sweep/TraceStore.h"

#include <cmath>

namespace QV {
namespace {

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
    case NumericSetting::Stop: {
        const double half = Hz(span.maximum) / 2;
        const double start = Hz(center.initial) - Hz(span.initial) / 2;
        const double stop = Hz(center.initial) + Hz(span.initial) / 2;
        return {Hz(center.minimum) - half, Hz(center.maximum) + half,
                setting == NumericSetting::Start ? start : stop};
    }
    case NumericSetting::Points:
        return {1, kMaxPoints, 300};
    case NumericSetting::Bandwidth:
        return {3e3, 600e3, std::nullopt};
    case NumericSetting::Attenuation:
        return {0, 31, std::nullopt};
    case NumericSetting::AverageCount:
        return {2, 32, 4};
    case NumericSetting::MarkerCount:
        return {0, TraceStore::psmax, 4};
    }
    return {};
}

} // namespace QV
