#pragma once

#include "Reply.h"

#include <cstdint>
#include <string>
#include <vector>

namespace simtest {

// Splits a scan reply into its echo, its readings and what follows "}"; `ok` only when the
// framing is exactly echo, "{", "x"+lo+hi per reading, "}".
struct DecodedScan {
    bool ok = false;
    std::string echo;
    std::vector<std::uint16_t> raw;
    std::string after;
};

inline DecodedScan DecodeScan(const std::vector<std::uint8_t> &bytes)
{
    DecodedScan scan;
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] != '{')
        scan.echo.push_back(static_cast<char>(bytes[i++]));
    if (i == bytes.size())
        return scan;
    ++i;
    while (i < bytes.size() && bytes[i] == 'x' && i + 2 < bytes.size()) {
        scan.raw.push_back(static_cast<std::uint16_t>(bytes[i + 1] | (bytes[i + 2] << 8)));
        i += 3;
    }
    if (i == bytes.size() || bytes[i] != '}')
        return scan;
    scan.after.assign(bytes.begin() + static_cast<std::ptrdiff_t>(i) + 1, bytes.end());
    scan.ok = true;
    return scan;
}

inline std::string Text(const sim::Reply &reply)
{
    return std::string(reply.bytes.begin(), reply.bytes.end());
}

} // namespace simtest
