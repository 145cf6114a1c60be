/*
 * Unpacks 16-bit screen pixels into a 24-bit QImage, reading every byte through a bounds check, so
 * a block of any length gives a full-size picture.
 */
#include "device/ScreenImage.h"

namespace QV {

QImage DecodeScreenImage(std::span<const std::uint8_t> block)
{
    QImage image(kScreenWidth, kScreenHeight, QImage::Format_RGB888);
    image.fill(Qt::black);
    const auto byteAt = [&](std::size_t i) -> std::uint8_t { return i < block.size() ? block[i] : 0; };
    for (int y = 0; y < kScreenHeight; ++y) {
        std::uint8_t *line = image.scanLine(y);
        for (int x = 0; x < kScreenWidth; ++x) {
            const std::size_t at = 2 * (static_cast<std::size_t>(kScreenWidth) * y + x);
            const std::uint8_t first = byteAt(at);
            const std::uint8_t second = byteAt(at + 1);
            line[3 * x] = first & 0xF8;
            // Green spans both bytes: 07 E0 gives 0xE0 | 0x1C = 0xFC, so full green ends at 252,
            // not 255.
            line[3 * x + 1] = static_cast<std::uint8_t>(((first & 0x07) << 5) | ((second & 0xE0) >> 3));
            line[3 * x + 2] = static_cast<std::uint8_t>((second & 0x1F) << 3);
        }
    }
    return image;
}

} // namespace QV
