#include "device/ScanRing.h"

namespace QV {

void ScanRing::Buffer_Fill(ByteSource &source)
{
    if (source.bytesAvailable() <= 0)
        return;
    while (!Buffer_Full()) {
        // The last slot is only filled one byte at a time, so a multi-byte read never wraps.
        if (b_w == mask && b_r > 0) {
            if (source.read(&buffer[mask], 1) != 1)
                return;
            b_w = 0;
            if (source.bytesAvailable() <= 0)
                return;
        }
        const int end = b_r > b_w ? b_r - 1 : mask;
        const int room = end - b_w;
        if (room > 0) {
            const std::int64_t n = source.read(&buffer[b_w], room);
            if (n <= 0)
                return; // a source that reports bytes but yields none must not spin us
            b_w = static_cast<int>((b_w + n) & mask);
        }
        if (source.bytesAvailable() <= 0)
            return;
    }
}

std::uint8_t ScanRing::Buffer_Read()
{
    const std::uint8_t b = buffer[b_r];
    b_r = (b_r + 1) & mask;
    return b;
}

void ScanRing::reset(int readIndex, int writeIndex)
{
    b_r = readIndex & mask;
    b_w = writeIndex & mask;
}

} // namespace QV
