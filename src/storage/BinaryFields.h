#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace QV {

// Appends the settings file's field encodings: little-endian numbers, one-byte booleans and UTF-8
// strings behind a length in 7-bit groups, least significant group first.
class BinaryWriter {
public:
    void writeString(const QString &text);
    void writeLength(std::uint32_t length);
    void writeBool(bool value);
    void writeInt32(std::int32_t value);
    void writeInt64(std::int64_t value);
    void writeDouble(double value);

    const QByteArray &bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Reads the same encodings from a byte view; every read checks the bytes that are left, so a cut or
// hostile file yields nullopt, never a read past the end or an allocation larger than the file.
class BinaryReader {
public:
    explicit BinaryReader(QByteArrayView bytes) : bytes_(bytes) {}

    std::optional<QString> readString();
    // At most 5 bytes, and the value must fit a non-negative 32-bit length.
    std::optional<std::uint32_t> readLength();
    std::optional<bool> readBool();
    std::optional<std::int32_t> readInt32();
    std::optional<std::int64_t> readInt64();
    std::optional<double> readDouble();

    qsizetype position() const { return position_; }
    qsizetype remaining() const { return bytes_.size() - position_; }

private:
    QByteArrayView bytes_;
    qsizetype position_ = 0;
};

} // namespace QV
