// Feeds arbitrary bytes through the scan ring and decoder in pieces, starting near the ring's wrap,
// and checks that the pieces decode to the same events as the whole input.
#include "device/ScanDecoder.h"
#include "device/ScanRing.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Hands out the input bit by bit: a reader sees bytes only up to limit_, which release() moves on.
// pos_ <= limit_ <= size_ holds throughout, so the subtractions on unsigned sizes never wrap.
class Pieces : public QV::ByteSource {
public:
    Pieces(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    void release(std::size_t n) { limit_ = std::min(size_, limit_ + n); }
    bool done() const { return pos_ == size_; }
    std::int64_t bytesAvailable() override { return static_cast<std::int64_t>(limit_ - pos_); }
    std::int64_t read(std::uint8_t *out, std::int64_t maxSize) override
    {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(maxSize), limit_ - pos_);
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return static_cast<std::int64_t>(n);
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t limit_ = 0;
    std::size_t pos_ = 0;
};

QV::ScanBatch decode(const std::uint8_t *data, std::size_t size, std::size_t piece, int start, bool log)
{
    auto ring = std::make_unique<QV::ScanRing>();
    ring->reset(start, start);
    QV::ScanDecoder decoder;
    QV::ScanBatch events;
    QV::LogLines lines;
    Pieces source(data, size);
    while (!source.done()) {
        source.release(piece);
        // The whole input comes as one piece and may be larger than the ring, so filling and
        // decoding take turns until the released bytes are gone.
        while (source.bytesAvailable() > 0) {
            ring->Buffer_Fill(source);
            if (ring->bytesHeld() > QV::ScanRing::size - 1)
                std::abort();
            // Only the split run keeps log lines, so the comparison also covers whether logging
            // changes the events.
            decoder.decode(*ring, events, log ? &lines : nullptr);
            if (ring->Buffer_Filled())
                std::abort(); // the decoder takes every byte the ring holds
        }
    }
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    // One of the ring's last 16 positions: a second byte of 18 gives size - 3, so the input soon
    // crosses the wrap.
    const int start = QV::ScanRing::size - 1 - data[1] % 16;
    data += 2;
    size -= 2;
    const QV::ScanBatch whole = decode(data, size, size == 0 ? 1 : size, 0, false);
    const QV::ScanBatch split = decode(data, size, piece, start, true);
    if (whole.size() != split.size())
        std::abort();
    // Levels are compared by their bits, so a NaN equals the same NaN, which == would deny, and
    // 0.0 differs from -0.0.
    for (std::size_t i = 0; i < whole.size(); ++i)
        if (whole[i].kind != split[i].kind ||
            std::memcmp(&whole[i].level, &split[i].level, sizeof(double)) != 0)
            std::abort();
    return 0;
}
