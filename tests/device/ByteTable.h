/*
 * Serves bytes from memory where a device would be read: append() adds at the end while read()
 * moves a position forward, so a test can deliver a reply in pieces.
 */
#pragma once

#include "device/ByteSource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace QV::test {

// A literal becomes a view only up to its first NUL, so zero bytes have to be added separately.
inline std::vector<std::uint8_t> bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// A ByteSource over a byte table; records the size of every read it was asked for.
class ByteTable : public ByteSource {
public:
    explicit ByteTable(std::vector<std::uint8_t> data = {}) : data_(std::move(data)) {}

    void append(const std::vector<std::uint8_t> &more)
    {
        data_.insert(data_.end(), more.begin(), more.end());
    }
    std::int64_t bytesAvailable() override { return static_cast<std::int64_t>(data_.size() - pos_); }
    std::int64_t read(std::uint8_t *out, std::int64_t maxSize) override
    {
        // Noted before clamping: the size asked for, not the size delivered.
        requests.push_back(maxSize);
        const auto n = std::min<std::int64_t>(maxSize, bytesAvailable());
        std::memcpy(out, data_.data() + pos_, static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n);
        return n;
    }

    std::vector<std::int64_t> requests;

private:
    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
};

} // namespace QV::test
