/*
 * Computes with decimals in a 128-bit integer and narrows the result to a 64-bit mantissa with at
 * most 18 decimals. Reading a double, parsing text and adding all end in Narrow, which gives up
 * decimals that do not fit and strips trailing zeros. Comparing and printing stay in the wide
 * type, so they need no narrowing.
 */
#include "core/Decimal.h"

#include "core/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace QV {

namespace {

__extension__ typedef __int128 Wide;

// Takes n up to 38: 10^38 is the largest power of ten this type holds.
constexpr Wide Pow10(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

bool FitsInt64(Wide v)
{
    return v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max();
}

// Divides by 10^n, rounding half away from zero.
Wide DropDigits(Wide v, int n)
{
    if (n <= 0)
        return v;
    // A wide value stays below 1.8 * 10^38, less than half of 10^39, so dropping 39 or more digits
    // rounds to zero.
    if (n > 38)
        return 0;
    const Wide p = Pow10(n);
    const Wide q = v / p;
    const Wide r = v % p;
    // The remainder has the sign of v, so its magnitude is compared. For -25 and n = 1, q is -2
    // and r is -5; twice 5 reaches 10, which gives -3.
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice >= p)
        return v < 0 ? q - 1 : q + 1;
    return q;
}

// Brings a wide mantissa into range by giving up decimals; nullopt when even whole units overflow.
std::optional<std::pair<std::int64_t, int>> Narrow(Wide mantissa, int scale)
{
    if (scale > Decimal::maxScale) {
        mantissa = DropDigits(mantissa, scale - Decimal::maxScale);
        scale = Decimal::maxScale;
    }
    // Each pass trades one decimal for range, and only until the mantissa fits.
    while (!FitsInt64(mantissa) && scale > 0) {
        mantissa = DropDigits(mantissa, 1);
        --scale;
    }
    if (!FitsInt64(mantissa))
        return std::nullopt;
    // Leaves the shortest form: 250 at scale 2 becomes 25 at scale 1, and zero ends at scale 0.
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    return std::pair{static_cast<std::int64_t>(mantissa), scale};
}

// Spelled by hand, since std::to_string takes no 128-bit integer. The magnitude must not be
// negative.
QString DigitsOf(Wide magnitude)
{
    if (magnitude == 0)
        return QStringLiteral("0");
    std::string s;
    while (magnitude > 0) {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    return QString::fromStdString(s);
}

} // namespace

std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const SignificantDigits sd = ToSignificantDigits(value);
    Wide digits = 0;
    for (char c : sd.digits)
        digits = digits * 10 + (c - '0');
    if (sd.negative)
        digits = -digits;
    // Places the point behind the digits' last place. 433800000.1 has exponent 8, so its 15 digits
    // get scale 6, and Narrow shortens them to 4338000001 at scale 1. A tiny value such as 1e-300
    // becomes zero here, not nullopt.
    int scale = SignificantDigits::count - 1 - sd.exponent;
    if (scale < 0) {
        // Fifteen digits times 10^20 stay below 10^35, so the product cannot overflow the wide
        // type. Anything larger is far beyond 64 bits anyway.
        if (-scale > 20)
            return std::nullopt;
        digits *= Pow10(-scale);
        scale = 0;
    }
    const auto narrowed = Narrow(digits, scale);
    if (!narrowed)
        return std::nullopt;
    return Decimal(narrowed->first, narrowed->second);
}

std::optional<Decimal> Decimal::parse(const QString &text, const QLocale &locale)
{
    QString t = text.trimmed();
    bool negative = false;
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();
    auto takeSign = [&](bool atStart) {
        for (const QString &sign : {QStringLiteral("-"), minus, QStringLiteral("+"), plus}) {
            // An empty sign would match any text and end the search as if a sign had been found.
            if (sign.isEmpty())
                continue;
            if (atStart ? t.startsWith(sign) : t.endsWith(sign)) {
                negative = sign == QLatin1String("-") || sign == minus;
                t = atStart ? t.mid(sign.size()) : t.left(t.size() - sign.size());
                return true;
            }
        }
        return false;
    };
    // A trailing sign is tried only when there is no leading one. A second sign stays in the text
    // and fails the digit check below.
    if (!takeSign(true))
        takeSign(false);
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();

    Wide mantissa = 0;
    int scale = 0;
    int digitCount = 0;
    bool inFraction = false;
    qsizetype i = 0;
    while (i < t.size()) {
        if (!inFraction && t.mid(i, point.size()) == point) {
            inFraction = true;
            i += point.size();
            continue;
        }
        // Separators are skipped after the first digit wherever they stand; the size of the groups
        // is not checked.
        if (!inFraction && !group.isEmpty() && digitCount > 0 && t.mid(i, group.size()) == group) {
            i += group.size();
            continue;
        }
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        ++digitCount;
        // Fraction digits past what any box can show are dropped.
        if (mantissa < Pow10(36)) {
            mantissa = mantissa * 10 + (c - u'0');
            if (inFraction)
                ++scale;
        } else if (!inFraction) {
            return std::nullopt;
        }
        ++i;
    }
    // Refuses an empty text, a lone sign and a lone decimal separator; ".5" passes where the point
    // is the separator.
    if (digitCount == 0)
        return std::nullopt;
    const auto narrowed = Narrow(negative ? -mantissa : mantissa, scale);
    if (!narrowed)
        return std::nullopt;
    return Decimal(narrowed->first, narrowed->second);
}

double Decimal::toDouble() const
{
    // Going through text such as "15e-1" rounds once, to the nearest double. Dividing a converted
    // mantissa could round twice. from_chars also ignores the C locale.
    const std::string text = std::to_string(mantissa_) + "e-" + std::to_string(scale_);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::int64_t Decimal::truncated() const
{
    return static_cast<std::int64_t>(mantissa_ / static_cast<std::int64_t>(Pow10(scale_)));
}

QString Decimal::toString(int decimals, const QLocale &locale, bool grouping) const
{
    decimals = std::max(decimals, 0);
    Wide m = mantissa_;
    if (decimals < scale_)
        m = DropDigits(m, scale_ - decimals);
    else
        m *= Pow10(decimals - scale_);
    // The sign is taken after rounding, so -0.004 at two decimals shows "0.00" without a minus.
    const bool negative = m < 0;
    // Padding guarantees a digit before the separator: 5 at scale 2 becomes "005" and then "0.05".
    const QString digits = DigitsOf(negative ? -m : m).rightJustified(decimals + 1, QLatin1Char('0'));
    const QString whole = digits.left(digits.size() - decimals);
    QString out = grouping ? GroupDigits(whole, locale) : whole;
    if (decimals > 0)
        out += locale.decimalPoint() + digits.right(decimals);
    return negative ? locale.negativeSign() + out : out;
}

QString Decimal::toPlainString() const
{
    const bool negative = mantissa_ < 0;
    // Widened before negating, because the smallest 64-bit value has no positive counterpart in 64
    // bits.
    const Wide magnitude = negative ? -static_cast<Wide>(mantissa_) : static_cast<Wide>(mantissa_);
    QString digits = DigitsOf(magnitude).rightJustified(scale_ + 1, QLatin1Char('0'));
    if (scale_ > 0) {
        digits.insert(digits.size() - scale_, QLatin1Char('.'));
        // exact() keeps its scale as given, so trailing zeros can still occur. Trimming only
        // happens behind a point, so 100 at scale 0 stays "100".
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.')))
            digits.chop(1);
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

std::optional<Decimal> Decimal::plus(Decimal other) const
{
    // Both mantissas are brought to the larger scale: 0.5 + 0.25 adds 50 and 25 at scale 2. With
    // scales up to 18 the products stay below 10^37.
    const int scale = std::max(scale_, other.scale_);
    const Wide sum = static_cast<Wide>(mantissa_) * Pow10(scale - scale_) +
                     static_cast<Wide>(other.mantissa_) * Pow10(scale - other.scale_);
    const auto narrowed = Narrow(sum, scale);
    if (!narrowed)
        return std::nullopt;
    return Decimal(narrowed->first, narrowed->second);
}

std::strong_ordering operator<=>(Decimal a, Decimal b)
{
    // A common scale makes 1.5 and 1.50 equal, however each is stored.
    const int scale = std::max(a.scale_, b.scale_);
    const Wide x = static_cast<Wide>(a.mantissa_) * Pow10(scale - a.scale_);
    const Wide y = static_cast<Wide>(b.mantissa_) * Pow10(scale - b.scale_);
    return x < y   ? std::strong_ordering::less
           : x > y ? std::strong_ordering::greater
                   : std::strong_ordering::equal;
}

} // namespace QV
