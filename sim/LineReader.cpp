/*
 * Builds lines byte by byte; an unfinished line waits in partial_ for the next call.
 */
#include "LineReader.h"

namespace sim {

void LineReader::Feed(std::span<const std::uint8_t> bytes, std::vector<std::string> &lines)
{
    for (std::uint8_t byte : bytes) {
        // Remembered across calls, so a CR LF split over two reads still ends just one line.
        const bool wasCr = afterCr_;
        afterCr_ = byte == '\r';
        if (byte == '\n' && wasCr)
            continue; // the LF of a CR LF pair
        if (byte == '\r' || byte == '\n') {
            lines.push_back(std::move(partial_));
            partial_.clear();
        } else if (partial_.size() < kMaxLine) {
            partial_.push_back(static_cast<char>(byte));
        }
    }
}

void LineReader::Reset()
{
    partial_.clear();
    afterCr_ = false;
}

} // namespace sim
