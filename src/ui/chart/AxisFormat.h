#pragma once

#include <QLocale>
#include <QString>

namespace QV {

// The x axis' "#.###" label: no digit is forced, so whole values show no decimal point, fractions
// show up to three decimals without trailing zeros and without a leading zero (".5"), and a value
// that rounds to zero shows nothing. No digit grouping; the locale gives the decimal separator.
QString FormatAxisLabel(double value, const QLocale &locale = QLocale());

} // namespace QV
