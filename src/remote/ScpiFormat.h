#pragma once

#include <QByteArray>
#include <QList>

#include <span>

namespace QV {

// How a client wants lists of values: text, or blocks of 32- or 64-bit IEEE floats.
enum class ScpiFormat { Ascii, Real32, Real64 };

// An IEEE 488.2 definite-length block: '#', the number of length digits, the length, the bytes.
QByteArray DefiniteLengthBlock(QByteArrayView bytes);

// A list of values as a query answers it: comma-separated decimals with the given number of
// decimals in ASCII (three decimals rounded half away from zero as the trace CSV rounds them), or
// a block of IEEE floats, big-endian unless swapped.
QByteArray FormatValues(std::span<const double> values, int decimals, ScpiFormat format, bool swapped);

// One value with that many decimals; not-a-number and infinities as SCPI writes them.
QByteArray FormatDecimal(double value, int decimals);

} // namespace QV
