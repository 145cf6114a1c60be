#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace QV {

// The general number format: rounded to 15 significant digits, trailing zeros and a trailing
// decimal point dropped, exponent notation only for magnitudes below 0.0001 or of 1e15 and more,
// the locale's decimal separator, no digit grouping. 100.1 -> "100.1", 100 -> "100", 1e-5 -> "1E-05".
QString FormatGeneral(double value, const QLocale &locale);

// A fixed number of decimals, rounded ("0.00" is decimals = 2), optionally with digit grouping
// ("N2"). The locale gives the separators.
QString FormatFixed(double value, int decimals, const QLocale &locale, bool grouping = false);

// A whole number as the boxes take it: signed 32-bit decimal, blanks before and after allowed,
// an optional sign, nothing else. " 300" -> 300, "12.5" -> nullopt, "" -> nullopt.
std::optional<int> ParseWholeNumber(const QString &text);

} // namespace QV
