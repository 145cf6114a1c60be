#pragma once

#include <cstdint>

namespace QV {

// Where the ring gets its bytes from: the serial port in the program, a byte table in tests.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Bytes that can be read right now without waiting.
    virtual std::int64_t bytesAvailable() = 0;
    // Reads at most maxSize of the waiting bytes into data and returns how many it read (< 0 on failure).
    virtual std::int64_t read(std::uint8_t *data, std::int64_t maxSize) = 0;
};

} // namespace QV
