#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sim {

// Splits received bytes into command lines ended by CR, LF or CR LF.
class LineReader {
public:
    // Longer lines are cut there; the rest of them up to the line end is dropped.
    static constexpr std::size_t kMaxLine = 1024;

    // Appends the lines completed by these bytes to `lines`.
    void Feed(std::span<const std::uint8_t> bytes, std::vector<std::string> &lines);
    void Reset();

private:
    std::string partial_;
    bool afterCr_ = false;
};

} // namespace sim
