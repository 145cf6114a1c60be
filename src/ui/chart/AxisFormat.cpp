#include "ui/chart/AxisFormat.h"

#include <cmath>

namespace QV {

QString FormatAxisLabel(double value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return {};
    QString digits = QString::number(std::fabs(value), 'f', 3);
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    if (digits.startsWith(QLatin1String("0")))
        digits.remove(0, 1);
    // Anything rounding to zero, of either sign, is an empty label rather than a lone "-".
    if (digits.isEmpty())
        return {};
    digits.replace(QLatin1Char('.'), locale.decimalPoint());
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace QV
