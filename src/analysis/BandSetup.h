#pragma once

#include "core/InstrumentLimits.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace QV {

// The band channel power and occupied bandwidth measure: between M1 and M2 when both are placed
// (else the whole sweep), or always the whole sweep.
enum class BandChoice { Markers, WholeSweep };

// What the user sets for the band measurements; a width or spacing of 0 takes a tenth of the span.
struct BandSetup {
    double obwPercent = kDefaultObwPercent;
    std::int64_t acprMainHz = 0;
    std::int64_t acprSpacingHz = 0;
    std::int64_t acprAdjacentHz = 0;
    BandChoice band = BandChoice::Markers;

    // Every value inside the instrument's limits for it.
    bool valid() const;
    friend bool operator==(const BandSetup &, const BandSetup &) = default;

    // The view preferences' text; fromText gives nothing for a text that is not one, or whose
    // values are out of their limits.
    QString toText() const;
    static std::optional<BandSetup> fromText(const QString &text);
};

} // namespace QV
