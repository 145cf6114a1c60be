#pragma once

#include "core/DecimalField.h"

#include <span>

namespace QV {

enum class SpinBox {
    centerFreqBox,
    spanFreqBox,
    firstIFBox,
    secondIFBox,
    thirdIFBox,
    trackingBox,
    sigGen1Box,
    sigGen2Box,
    LOCorrection0,
    LOCorrection1,
    LOCorrection2,
    LOCorrection345,
    speedBox,
};

// Range, decimals, step and start value of every numeric box of the window.
struct SpinBoxSpec {
    SpinBox box;
    const char *name;
    Decimal minimum;
    Decimal maximum;
    int decimals;
    Decimal increment;
    Decimal initial;
    bool grouping;
};

std::span<const SpinBoxSpec> SpinBoxSpecs();
const SpinBoxSpec &Spec(SpinBox box);
DecimalField MakeSpinBox(SpinBox box);

} // namespace QV
