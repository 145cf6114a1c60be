#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sim {

// The analyzer's 320 x 240 display: grid, the last trace and markers on its strongest peaks.
// The same trace always gives the same pixels, so a capture can be compared pixel for pixel.
class Screen {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr std::size_t kImageBytes = static_cast<std::size_t>(kWidth) * kHeight * 2;

    // Graph area and scale of the display.
    static constexpr int kLeft = 10;
    static constexpr int kTop = 20;
    static constexpr int kGraphWidth = 300;
    static constexpr int kGraphHeight = 200;
    static constexpr double kTopDb = 0.0;
    static constexpr double kBottomDb = -120.0;

    static constexpr std::uint16_t kBackground = 0x0000;
    static constexpr std::uint16_t kGrid = 0x39E7;
    static constexpr std::uint16_t kFrame = 0x7BEF;
    static constexpr std::uint16_t kTrace = 0xFFE0;
    static constexpr std::uint16_t kMarker = 0x07E0;
    static constexpr int kMaxMarkers = 4;

    // Pixels row by row, top row first, RGB565.
    static std::vector<std::uint16_t> Render(std::span<const double> traceDb);

    // The bytes on the wire: each pixel high byte first.
    static void AppendImage(std::span<const std::uint16_t> pixels, std::vector<std::uint8_t> &out);
};

} // namespace sim
