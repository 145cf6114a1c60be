/*
 * Formats doubles as text and reads whole numbers from text. Both formatters first take the value
 * to 15 significant decimal digits, then place and round those digits as characters, so no further
 * binary error enters. The locale supplies signs and separators, while NaN and infinities become
 * words. Whole numbers are read without a locale.
 */
#include "core/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace QV {

namespace {

QString NonFinite(double value, const QLocale &locale)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? locale.negativeSign() + QStringLiteral("Infinity") : QStringLiteral("Infinity");
}

// The decimal digit of 10^power in the 15-digit rounding of the value.
char DigitAt(const SignificantDigits &sd, int power)
{
    // For 2.675 the exponent is 0, so power -2 gives index 2, the digit '7'. Places outside the 15
    // digits read as '0', which pads large and small values alike.
    const int index = sd.exponent - power;
    if (index < 0 || index >= SignificantDigits::count)
        return '0';
    return sd.digits[static_cast<std::size_t>(index)];
}

} // namespace

SignificantDigits ToSignificantDigits(double value)
{
    SignificantDigits sd;
    sd.digits.fill('0');
    // Zero and non-finite values leave all digits '0'; callers that must tell NaN or infinity
    // apart check before calling.
    if (value == 0.0 || !std::isfinite(value))
        return sd;
    sd.negative = value < 0;
    // glibc prints the exact binary value correctly rounded, which is the 15-digit rounding we need.
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", SignificantDigits::count - 1, std::fabs(value));
    // text is "d.dddddddddddddde[+-]xx"
    std::size_t out = 0;
    const char *p = text;
    for (; *p != 'e'; ++p) {
        // Picking out digits skips the decimal separator, whichever character the C locale prints
        // there.
        if (*p >= '0' && *p <= '9')
            sd.digits[out++] = *p;
    }
    // The exponent is read from the printed text because rounding can carry: 999999999999999.9
    // prints as 1.00000000000000e+15, not with exponent 14.
    sd.exponent = std::atoi(p + 1);
    return sd;
}

QString GroupDigits(const QString &integerDigits, const QLocale &locale)
{
    const QString separator = locale.groupSeparator();
    QString out;
    const auto n = integerDigits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Counts from the right: with seven digits, separators go before indexes 1 and 4, as in
        // "1,234,567". The input must be bare digits without a sign.
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += integerDigits[i];
    }
    return out;
}

QString FormatGeneral(double value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return NonFinite(value, locale);
    const SignificantDigits sd = ToSignificantDigits(value);
    int used = SignificantDigits::count;
    // Trailing zeros go, but one digit always stays, so zero still shows a digit.
    while (used > 1 && sd.digits[static_cast<std::size_t>(used - 1)] == '0')
        --used;
    const QString digits = QString::fromLatin1(sd.digits.data(), used);
    const QString point = locale.decimalPoint();
    const int e = sd.exponent;

    QString body;
    // Exponents from -4 to 14 are written out. 0.0001 stays "0.0001", while 0.00001 becomes
    // "1E-05" and 10^15 becomes "1E+15" with the usual signs and point.
    if (e >= SignificantDigits::count || e < -4) {
        body = digits.left(1);
        if (used > 1)
            body += point + digits.mid(1);
        body += QLatin1Char('E');
        body += e < 0 ? locale.negativeSign() : locale.positiveSign();
        body += QString::number(std::abs(e)).rightJustified(2, QLatin1Char('0'));
    } else if (e >= 0) {
        // No digits remain for a fraction, so zeros fill up the whole part: 1500 has digits "15"
        // and exponent 3, and gets two zeros.
        if (used <= e + 1) {
            body = digits + QString(e + 1 - used, QLatin1Char('0'));
        } else {
            body = digits.left(e + 1) + point + digits.mid(e + 1);
        }
    } else {
        body = QLatin1Char('0') + point + QString(-e - 1, QLatin1Char('0')) + digits;
    }
    return sd.negative ? locale.negativeSign() + body : body;
}

QString FormatFixed(double value, int decimals, const QLocale &locale, bool grouping)
{
    if (!std::isfinite(value))
        return NonFinite(value, locale);
    decimals = std::max(decimals, 0);
    // Like the original's formatter: the value is first taken to 15 significant digits, and that
    // decimal is rounded half away from zero, so 2.675 shows as "2.68".
    const SignificantDigits sd = ToSignificantDigits(value);
    // Starting no lower than the units gives values below one their leading "0".
    const int top = std::max(sd.exponent, 0);
    std::string digits; // the digits of 10^top down to 10^-decimals
    for (int power = top; power >= -decimals; --power)
        digits += DigitAt(sd, power);
    // Only the first digit not shown decides the rounding. For 9.996 at two decimals, "999" is
    // followed by '6'; the carry turns it into "000", and the inserted '1' makes "1000", shown as
    // "10.00".
    if (DigitAt(sd, -decimals - 1) >= '5') {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
                continue;
            }
            ++digits[i];
            break;
        }
        // A carry that stops at the first digit leaves it at least '1', so a '0' here means every
        // digit was a nine.
        if (i == 0 && digits[0] == '0')
            digits.insert(digits.begin(), '1');
    }
    // Measured after the carry, which may have lengthened the whole part by one digit.
    const auto intLength = digits.size() - static_cast<std::size_t>(decimals);
    std::size_t firstNonZero = 0;
    while (firstNonZero + 1 < intLength && digits[firstNonZero] == '0')
        ++firstNonZero;
    const QString intPart = QString::fromStdString(digits.substr(firstNonZero, intLength - firstNonZero));
    const bool allZero = digits.find_first_not_of('0') == std::string::npos;

    QString out = grouping ? GroupDigits(intPart, locale) : intPart;
    if (decimals > 0)
        out += locale.decimalPoint() + QString::fromStdString(digits.substr(intLength));
    // A value that rounds to zero carries no sign.
    return sd.negative && !allZero ? locale.negativeSign() + out : out;
}

// Accepts blanks around the number and one leading sign directly before the digits. Separators,
// decimals and blanks inside make it nullopt, as does a lone sign.
std::optional<int> ParseWholeNumber(const QString &text)
{
    auto isBlank = [](QChar c) {
        return c == QLatin1Char(' ') || (c.unicode() >= 0x09 && c.unicode() <= 0x0d);
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    bool negative = false;
    if (begin < end && (text[begin] == QLatin1Char('-') || text[begin] == QLatin1Char('+'))) {
        negative = text[begin] == QLatin1Char('-');
        ++begin;
    }
    if (begin == end)
        return std::nullopt;
    long long magnitude = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // Checked at each digit, so a long text cannot overflow the accumulator. The limit is one
        // above the largest int to let -2147483648 through; the check after the loop refuses the
        // positive 2147483648.
        if (magnitude > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        magnitude = -magnitude;
    if (magnitude > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(magnitude);
}

} // namespace QV
