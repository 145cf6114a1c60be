#pragma once

#include <QLocale>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace QV {

// An exact decimal number, mantissa / 10^scale, as the spin boxes hold their values: 100.0000005 and
// 433800000.1 are kept exactly. Up to 18 decimals and a 64-bit mantissa, which covers every box.
class Decimal {
public:
    static constexpr int maxScale = 18;

    constexpr Decimal() = default;
    // mantissa / 10^scale; the caller keeps scale within 0 .. maxScale.
    static constexpr Decimal exact(std::int64_t mantissa, int scale = 0) { return Decimal(mantissa, scale); }

    // As a cast of a double to decimal: rounded to 15 significant digits. nullopt for NaN, infinities
    // and magnitudes beyond the 64-bit mantissa.
    static std::optional<Decimal> fromDouble(double value);
    // Text typed into a box: blanks around, a leading or trailing sign, the locale's group separators
    // in the whole part and its decimal separator. nullopt for anything else.
    static std::optional<Decimal> parse(const QString &text, const QLocale &locale);

    // The nearest double.
    double toDouble() const;
    // Cut toward zero to a whole number.
    std::int64_t truncated() const;
    // Rounded half away from zero to `decimals` places, with the locale's separators.
    QString toString(int decimals, const QLocale &locale, bool grouping = false) const;
    // Every digit, '.' as separator, no trailing zeros: "100.0000005", "-3", "0".
    QString toPlainString() const;

    std::int64_t mantissa() const { return mantissa_; }
    int scale() const { return scale_; }

    // nullopt when the sum does not fit.
    std::optional<Decimal> plus(Decimal other) const;

    friend bool operator==(Decimal a, Decimal b) { return (a <=> b) == 0; }
    friend std::strong_ordering operator<=>(Decimal a, Decimal b);

private:
    constexpr Decimal(std::int64_t mantissa, int scale) : mantissa_(mantissa), scale_(scale) {}

    std::int64_t mantissa_ = 0;
    int scale_ = 0;
};

} // namespace QV
