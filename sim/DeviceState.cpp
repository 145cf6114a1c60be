/*
 * Gives the filter width: the set value, or the clamped point spacing.
 */
#include "DeviceState.h"

#include <algorithm>

namespace sim {

double DeviceState::RbwHz() const
{
    if (rbwKhz)
        return *rbwKhz * 1000.0;
    return std::clamp(StepHz(), kMinAutoRbwHz, kMaxAutoRbwHz);
}

} // namespace sim
