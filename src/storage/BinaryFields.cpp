/*
 * Writes and reads plain values as little-endian bytes, with strings as a length prefix and UTF-8
 * data. The bytes carry no field names or types, so values must be read in the order and with the
 * types they were written. The reader checks what remains before taking bytes and returns nullopt
 * when too few are left.
 */
#include "storage/BinaryFields.h"

#include <QtEndian>

#include <bit>
#include <limits>

namespace QV {

namespace {

// Five groups of 7 bits give 35, enough for a 32-bit length.
constexpr int maxLengthBytes = 5;

template <typename T> void AppendLittleEndian(QByteArray &bytes, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

} // namespace

void BinaryWriter::writeString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    writeLength(static_cast<std::uint32_t>(utf8.size()));
    bytes_.append(utf8);
}

void BinaryWriter::writeLength(std::uint32_t length)
{
    // Seven bits go into each byte, lowest first, and the high bit says that another byte follows:
    // 300 becomes 0xAC 0x02. A length of 0 still writes one byte.
    while (length >= 0x80) {
        bytes_.append(static_cast<char>((length & 0x7F) | 0x80));
        length >>= 7;
    }
    bytes_.append(static_cast<char>(length));
}

void BinaryWriter::writeBool(bool value)
{
    bytes_.append(value ? '\x01' : '\x00');
}

void BinaryWriter::writeInt32(std::int32_t value)
{
    AppendLittleEndian(bytes_, value);
}

void BinaryWriter::writeInt64(std::int64_t value)
{
    AppendLittleEndian(bytes_, value);
}

void BinaryWriter::writeDouble(double value)
{
    AppendLittleEndian(bytes_, std::bit_cast<std::uint64_t>(value));
}

std::optional<QString> BinaryReader::readString()
{
    // The length counts UTF-8 bytes, not characters. It must be checked before slicing, which
    // requires the range to lie inside the data. On a refusal the position already stands past the
    // prefix.
    const auto length = readLength();
    if (!length || *length > static_cast<std::uint64_t>(remaining()))
        return std::nullopt;
    const QByteArrayView utf8 = bytes_.sliced(position_, *length);
    position_ += *length;
    return QString::fromUtf8(utf8);
}

std::optional<std::uint32_t> BinaryReader::readLength()
{
    // 64 bits wide because the fifth group is shifted by 28 and can reach past bit 31; the range
    // check below then sees the full value.
    std::uint64_t value = 0;
    for (int i = 0; i < maxLengthBytes; ++i) {
        if (remaining() < 1)
            return std::nullopt;
        const auto byte = static_cast<std::uint8_t>(bytes_[position_++]);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) {
            if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return std::nullopt;
            return static_cast<std::uint32_t>(value);
        }
    }
    return std::nullopt; // a continuation bit on the fifth byte
}

std::optional<bool> BinaryReader::readBool()
{
    if (remaining() < 1)
        return std::nullopt;
    return bytes_[position_++] != 0;
}

std::optional<std::int32_t> BinaryReader::readInt32()
{
    if (remaining() < 4)
        return std::nullopt;
    const auto value = qFromLittleEndian<std::int32_t>(bytes_.data() + position_);
    position_ += 4;
    return value;
}

std::optional<std::int64_t> BinaryReader::readInt64()
{
    if (remaining() < 8)
        return std::nullopt;
    const auto value = qFromLittleEndian<std::int64_t>(bytes_.data() + position_);
    position_ += 8;
    return value;
}

std::optional<double> BinaryReader::readDouble()
{
    if (remaining() < 8)
        return std::nullopt;
    const auto raw = qFromLittleEndian<std::uint64_t>(bytes_.data() + position_);
    position_ += 8;
    return std::bit_cast<double>(raw);
}

} // namespace QV
