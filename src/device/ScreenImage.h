#pragma once

#include <QImage>

#include <cstdint>
#include <span>

namespace QV {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 240;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight * 2;

// The analyzer's screen from its RGB565 bytes (high byte first, rows top down). Bytes missing at
// the end of a short block are taken as 0, so those pixels stay black.
QImage DecodeScreenImage(std::span<const std::uint8_t> block);

} // namespace QV
