#pragma once

#include <QLocale>
#include <QString>

#include <array>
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

// A finite double rounded to 15 significant decimal digits: value = 0.d0 d1 ... d14 x 10^(exponent + 1),
// i.e. d0 is the digit of 10^exponent. Zero gives all zero digits and exponent 0.
struct SignificantDigits {
    static constexpr int count = 15;
    bool negative = false;
    std::array<char, count> digits{}; // '0' .. '9'
    int exponent = 0;
};
SignificantDigits ToSignificantDigits(double value);

// Groups the digits of `integerDigits` in threes with the locale's group separator.
QString GroupDigits(const QString &integerDigits, const QLocale &locale);

} // namespace QV
