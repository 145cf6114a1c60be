#pragma once

#include "core/Decimal.h"

#include <QLocale>
#include <QString>

namespace QV {

// The value model of a numeric spin box: an exact decimal within minimum .. maximum, shown with a
// fixed number of decimals but held at full precision.
class DecimalField {
public:
    DecimalField(Decimal minimum, Decimal maximum, int decimals, Decimal increment, Decimal value);

    Decimal value() const { return value_; }
    Decimal minimum() const { return minimum_; }
    Decimal maximum() const { return maximum_; }
    int decimals() const { return decimals_; }
    Decimal increment() const { return increment_; }
    void setIncrement(Decimal increment) { increment_ = increment; }

    // Refuses a value outside the range (false) and keeps the old one.
    bool set(Decimal value);
    // The shown text: the value rounded to the box's decimals.
    QString text(const QLocale &locale, bool grouping) const;
    // Typed text replaces the value, clamped into the range. Text that is no number changes nothing
    // (false).
    bool commitTyped(const QString &text, const QLocale &locale);
    // The up/down arrows: steps increments, stopping at the range's ends.
    void stepBy(int steps);

private:
    Decimal clamp(Decimal value) const;

    Decimal minimum_;
    Decimal maximum_;
    int decimals_;
    Decimal increment_;
    Decimal value_;
};

} // namespace QV
