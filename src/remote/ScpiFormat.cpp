#include "remote/ScpiFormat.h"

#include "core/NumberFormat.h"

#include <QtEndian>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace QV {
namespace {

// The thousandths the trace CSV writes for value, which rounds its 15-digit decimal half away
// from zero. Below 1e8 thousandths the product value * 1000 is close enough to that decimal that
// both round alike, an exact tie included (readings are multiples of 1/32, so ties are common);
// false for the rare products within a hair of a tie, and for magnitudes beyond.
bool csvThousandths(double value, long long &n)
{
    const double scaled = value * 1000.0;
    if (!(std::fabs(scaled) < 1e8))
        return false;
    const auto whole = static_cast<long long>(scaled); // toward zero
    const double fraction = std::fabs(scaled - static_cast<double>(whole));
    if (fraction != 0.5 && std::fabs(fraction - 0.5) <= 1e-6)
        return false;
    const long long away = scaled < 0 ? -1 : 1;
    n = whole + away * static_cast<long long>(fraction >= 0.5);
    return true;
}

// Thousandths rounded half away from zero, as the trace CSV rounds; the rare rest go the CSV's
// own way.
char *writeThousandths(char *out, double value)
{
    long long n = 0;
    if (csvThousandths(value, n)) {
        auto m = static_cast<unsigned long long>(n < 0 ? -n : n);
        if (n < 0)
            *out++ = '-';
        out = std::to_chars(out, out + 24, m / 1000).ptr;
        m %= 1000;
        out[0] = '.';
        out[1] = static_cast<char>('0' + m / 100);
        out[2] = static_cast<char>('0' + m / 10 % 10);
        out[3] = static_cast<char>('0' + m % 10);
        return out + 4;
    }
    const QByteArray text = FormatFixed(value, 3, QLocale::c()).toLatin1();
    std::memcpy(out, text.constData(), static_cast<std::size_t>(text.size()));
    return out + text.size();
}

// Writes one value at out; returns the end. 32 bytes are enough for any double with 3 decimals
// up to the magnitudes that reach here (larger ones go as exponents).
char *writeDecimal(char *out, char *limit, double value, int decimals)
{
    if (std::isnan(value)) {
        static constexpr char nan[] = "9.91E+37";
        std::memcpy(out, nan, sizeof nan - 1);
        return out + sizeof nan - 1;
    }
    if (std::isinf(value)) {
        const char *inf = value > 0 ? "9.9E+37" : "-9.9E+37";
        const std::size_t n = std::strlen(inf);
        std::memcpy(out, inf, n);
        return out + n;
    }
    if (decimals == 0 && std::fabs(value) < 9.0e18) {
        return std::to_chars(out, limit, static_cast<long long>(std::llround(value))).ptr;
    }
    if (std::fabs(value) >= 1e15)
        return std::to_chars(out, limit, value, std::chars_format::scientific, 9).ptr;
    if (decimals == 3)
        return writeThousandths(out, value);
    return std::to_chars(out, limit, value, std::chars_format::fixed, decimals).ptr;
}

template <typename Float, typename Bits> QByteArray floatBlock(std::span<const double> values, bool swapped)
{
    QByteArray bytes(static_cast<qsizetype>(values.size() * sizeof(Float)), Qt::Uninitialized);
    char *out = bytes.data();
    for (const double v : values) {
        const Float f = static_cast<Float>(v);
        Bits bits;
        std::memcpy(&bits, &f, sizeof bits);
        bits = swapped ? qToLittleEndian(bits) : qToBigEndian(bits);
        std::memcpy(out, &bits, sizeof bits);
        out += sizeof bits;
    }
    return DefiniteLengthBlock(bytes);
}

} // namespace

QByteArray DefiniteLengthBlock(QByteArrayView bytes)
{
    const QByteArray length = QByteArray::number(bytes.size());
    QByteArray out;
    out.reserve(2 + length.size() + bytes.size());
    out.append('#');
    out.append(QByteArray::number(length.size()));
    out.append(length);
    out.append(bytes);
    return out;
}

QByteArray FormatDecimal(double value, int decimals)
{
    char buffer[64];
    char *end = writeDecimal(buffer, buffer + sizeof buffer, value, decimals);
    return QByteArray(buffer, end - buffer);
}

QByteArray FormatValues(std::span<const double> values, int decimals, ScpiFormat format, bool swapped)
{
    switch (format) {
    case ScpiFormat::Real32:
        return floatBlock<float, quint32>(values, swapped);
    case ScpiFormat::Real64:
        return floatBlock<double, quint64>(values, swapped);
    case ScpiFormat::Ascii:
        break;
    }
    QByteArray out;
    // 32 bytes a value, and room for the last copy of a whole memo text.
    out.resize(static_cast<qsizetype>(values.size() * 32 + 32));
    char *begin = out.data();
    char *p = begin;
    char *limit = begin + out.size();
    if (decimals == 3) {
        // Readings are multiples of 1/32 dB, so a trace holds few distinct levels: each one's text
        // is made once and copied after that.
        struct Memo {
            std::uint64_t bits = ~std::uint64_t{0}; // a NaN, which never comes here
            char text[23];
            unsigned char length = 0;
        };
        std::vector<Memo> memo(4096);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i)
                *p++ = ',';
            const double v = values[i];
            if (!std::isfinite(v) || !(std::fabs(v) < 1e15)) {
                p = writeDecimal(p, limit, v, 3);
                continue;
            }
            std::uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            Memo &m = memo[(bits * 0x9E3779B97F4A7C15ull) >> 52];
            if (m.bits != bits) {
                m.bits = bits;
                m.length = static_cast<unsigned char>(writeThousandths(m.text, v) - m.text);
            }
            std::memcpy(p, m.text, sizeof m.text);
            p += m.length;
        }
    } else {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i)
                *p++ = ',';
            p = writeDecimal(p, limit, values[i], decimals);
        }
    }
    out.resize(p - begin);
    return out;
}

} // namespace QV
