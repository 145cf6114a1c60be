#pragma once

#include "device/ByteSource.h"

#include <array>
#include <cstdint>

namespace QV {

// The receive ring of the scan reply: 131072 slots, one of which always stays free.
class ScanRing {
public:
    static constexpr int size = 131072;
    static constexpr int mask = size - 1;

    // Moves the bytes waiting in source into the ring, as far as there is room; never waits.
    void Buffer_Fill(ByteSource &source);
    int Buffer_Filled() const { return b_r != b_w ? 1 : 0; }
    bool Buffer_Full() const { return ((b_w + 1) & mask) == b_r; }
    // Takes the next byte; the ring must hold one (Buffer_Filled).
    std::uint8_t Buffer_Read();
    // The next byte without taking it, 0 when the ring is empty.
    std::uint8_t Buffer_Peek() const { return Buffer_Filled() ? buffer[b_r] : 0; }

    int readIndex() const { return b_r; }
    int writeIndex() const { return b_w; }
    int bytesHeld() const { return (b_w - b_r) & mask; }
    // Places both indices (both are taken modulo the ring size); the contents stay.
    void reset(int readIndex = 0, int writeIndex = 0);

private:
    std::array<std::uint8_t, size> buffer{};
    int b_r = 0;
    int b_w = 0;
};

} // namespace QV
