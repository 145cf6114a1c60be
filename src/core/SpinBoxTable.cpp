/*
 * Keeps the settings of the numeric boxes in one constant table and builds a DecimalField from a
 * row on request. Spec() picks the row by enum value, and MakeSpinBox() passes on its range,
 * decimals, step and start value. The name and the grouping flag don't reach the field; code that
 * needs them reads the row.
 */
#include "core/SpinBoxTable.h"

#include "core/InstrumentLimits.h"

#include <array>

namespace QV {

namespace {

constexpr Decimal D(std::int64_t whole)
{
    return Decimal::exact(whole);
}

// Rows must stand in the order of the SpinBox enumerators, because Spec() indexes without
// comparing the box member: speedBox has the value 12 and reads the thirteenth row. A new
// enumerator needs its row at the same position.
const std::array<SpinBoxSpec, 13> specs{{
    {SpinBox::centerFreqBox, "centerFreqBox", D(kMinCenterMHz), D(kMaxCenterMHz), 3, D(1), D(150), true},
    {SpinBox::spanFreqBox, "spanFreqBox", D(kMinSpanMHz), D(kMaxSpanMHz), 3, D(1), D(300), true},
    {SpinBox::firstIFBox, "firstIFBox", D(0), D(3'000'000'000), 0, D(100'000),
     Decimal::exact(4'338'000'001, 1), true},
    {SpinBox::secondIFBox, "secondIFBox", D(0), D(1'000'000'000), 0, D(10'000), D(0), true},
    {SpinBox::thirdIFBox, "thirdIFBox", D(0), D(300'000'000), 0, D(10'000), D(10'700'000), true},
    {SpinBox::trackingBox, "trackingBox", D(-4'400'000'000), D(4'400'000'000), 0, D(100'000), D(0), true},
    {SpinBox::sigGen1Box, "sigGen1Box", D(0), D(4'400'000'000), 0, D(100'000), D(0), true},
    {SpinBox::sigGen2Box, "sigGen2Box", D(0), D(4'400'000'000), 0, D(100'000), D(0), true},
    {SpinBox::LOCorrection0, "LOCorrection0", D(-1'000'000), D(1'000'000), 0, D(1), D(0), false},
    {SpinBox::LOCorrection1, "LOCorrection1", D(-1'000'000), D(1'000'000), 0, D(1), D(0), false},
    {SpinBox::LOCorrection2, "LOCorrection2", D(-1'000'000), D(1'000'000), 0, D(1), D(0), false},
    {SpinBox::LOCorrection345, "LOCorrection345", D(-1'000'000), D(1'000'000), 0, D(1), D(0), false},
    {SpinBox::speedBox, "speedBox", D(0), D(10'000), 0, D(10), D(30), true},
}};

} // namespace

std::span<const SpinBoxSpec> SpinBoxSpecs()
{
    return specs;
}

const SpinBoxSpec &Spec(SpinBox box)
{
    return specs[static_cast<std::size_t>(box)];
}

DecimalField MakeSpinBox(SpinBox box)
{
    const SpinBoxSpec &s = Spec(box);
    return DecimalField(s.minimum, s.maximum, s.decimals, s.increment, s.initial);
}

} // namespace QV
