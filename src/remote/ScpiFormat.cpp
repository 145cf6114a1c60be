#include "remote/ScpiFormat.h"

#include "core/NumberFormat.h"

#include <QtEndian>

#include <charconv>
#include <cmath>
#include <cstring>

namespace QV {
namespace {

// Thousandths rounded half away from zero, as the trace CSV rounds: a product v * 1000 that is
// not within a hair of a tie rounds the same as the CSV's 15-digit decimal does; the rest go
// the CSV's own way.
char *writeThousandths(char *out, double value)
{
    const double scaled = value * 1000.0;
    const double magnitude = std::fabs(scaled);
    if (magnitude < 1e15 && std::fabs(magnitude - std::floor(magnitude) - 0.5) > 1e-6) {
        const long long n = std::llround(scaled);
        unsigned long long m = static_cast<unsigned long long>(n < 0 ? -n : n);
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
    out.resize(static_cast<qsizetype>(values.size() * 32));
    char *begin = out.data();
    char *p = begin;
    char *limit = begin + out.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            *p++ = ',';
        p = writeDecimal(p, limit, values[i], decimals);
    }
    out.resize(p - begin);
    return out;
}

} // namespace QV
