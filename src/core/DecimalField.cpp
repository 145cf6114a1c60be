/*
 * Holds a numeric box's value within its range, whichever way it changes. A direct set refuses a
 * value outside the range, while typing and stepping clamp it. The minimum must not exceed the
 * maximum.
 */
#include "core/DecimalField.h"

namespace QV {

// Clamping here works because value_ is declared last, so both limits are already initialized.
DecimalField::DecimalField(Decimal minimum, Decimal maximum, int decimals, Decimal increment, Decimal value)
    : minimum_(minimum), maximum_(maximum), decimals_(decimals), increment_(increment), value_(clamp(value))
{
}

bool DecimalField::set(Decimal value)
{
    if (value < minimum_ || value > maximum_)
        return false;
    value_ = value;
    return true;
}

QString DecimalField::text(const QLocale &locale, bool grouping) const
{
    return value_.toString(decimals_, locale, grouping);
}

bool DecimalField::commitTyped(const QString &text, const QLocale &locale)
{
    const auto typed = Decimal::parse(text, locale);
    if (!typed)
        return false;
    value_ = clamp(*typed);
    return true;
}

void DecimalField::stepBy(int steps)
{
    const bool up = steps > 0;
    for (int i = 0; i < (up ? steps : -steps); ++i) {
        const Decimal delta = up ? increment_ : Decimal::exact(-increment_.mantissa(), increment_.scale());
        const auto next = value_.plus(delta);
        // A sum that does not fit carries no value to clamp, so the direction of the step picks
        // the end of the range.
        value_ = next ? clamp(*next) : (up ? maximum_ : minimum_);
    }
}

Decimal DecimalField::clamp(Decimal value) const
{
    if (value < minimum_)
        return minimum_;
    if (value > maximum_)
        return maximum_;
    return value;
}

} // namespace QV
