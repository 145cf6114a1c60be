#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <span>

namespace QV {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 240;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight * 2;

enum class ScreenImageType { Jpeg = 0, Bmp = 1, Gif = 2 };

// The analyzer's screen from its RGB565 bytes (high byte first, rows top down). Bytes missing at
// the end of a short block are taken as 0, so those pixels stay black.
QImage DecodeScreenImage(std::span<const std::uint8_t> block);

// Writes image to path in the format of typeIndex (0 JPEG, 1 BMP, 2 GIF), whatever the extension.
// Returns an error text, or an empty text on success. A null image is refused before any file is
// created.
QString SaveScreenImage(const QImage &image, const QString &path, int typeIndex);

} // namespace QV
