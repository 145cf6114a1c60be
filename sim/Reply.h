#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sim {

// One write on the line: the bytes up to `end` (from the previous piece's end), not before `at`.
struct Piece {
    std::size_t end = 0;
    std::chrono::nanoseconds at{0}; // from the moment the command was taken up
    bool sweepEnd = false;          // ends with the "}" of a scan
};

// The analyzer's answer to one command line, with its timing.
struct Reply {
    std::vector<std::uint8_t> bytes;
    std::vector<Piece> pieces;
    bool hangUp = false; // close the line once these bytes are out

    std::size_t Size() const { return bytes.size(); }
    std::size_t Begin(std::size_t piece) const { return piece == 0 ? 0 : pieces[piece - 1].end; }

    void Append(std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

    // Cuts the bytes from the last piece's end to the end of `bytes` into pieces of at most `chunk`
    // bytes; each piece is ready when its last byte is, as `readyAt(offset)` says.
    template <typename ReadyAt> void Cut(std::size_t chunk, ReadyAt readyAt)
    {
        std::size_t begin = pieces.empty() ? 0 : pieces.back().end;
        while (begin < bytes.size()) {
            const std::size_t end = std::min(bytes.size(), begin + std::max<std::size_t>(chunk, 1));
            pieces.push_back(Piece{end, readyAt(end - 1), false});
            begin = end;
        }
    }

    void Cut(std::size_t chunk, std::chrono::nanoseconds at)
    {
        Cut(chunk, [at](std::size_t) { return at; });
    }

    // Keeps only the first `limit` bytes; a cut-off "}" no longer counts as a sweep end.
    void Truncate(std::size_t limit);
};

} // namespace sim
