/*
 * Shortens a reply in place while keeping its pieces in step with its bytes.
 */
#include "Reply.h"

namespace sim {

void Reply::Truncate(std::size_t limit)
{
    if (limit >= bytes.size())
        return;
    bytes.resize(limit);
    // With ends 64, 128, 192 and limit 100, the third piece goes and the second ends at 100.
    while (!pieces.empty() && Begin(pieces.size() - 1) >= limit)
        pieces.pop_back();
    if (!pieces.empty() && pieces.back().end > limit) {
        pieces.back().end = limit;
        pieces.back().sweepEnd = false;
    }
}

} // namespace sim
