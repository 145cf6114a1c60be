/*
 * Appends timestamped event lines to a file that the object owns and closes. Until Open has
 * succeeded, Write does nothing, so callers need not check whether logging is on.
 */
#include "EventLog.h"

#include <chrono>
#include <cinttypes>

namespace sim {

EventLog::~EventLog()
{
    if (file_)
        std::fclose(file_);
}

bool EventLog::Open(const std::string &path)
{
    file_ = std::fopen(path.c_str(), "a");
    return file_ != nullptr;
}

void EventLog::Write(std::string_view event, std::string_view text)
{
    if (!file_)
        return;
    const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
    // The views need not end in a null byte, so their lengths are passed along.
    std::fprintf(file_, "%" PRId64 " %.*s", ns, static_cast<int>(event.size()), event.data());
    if (!text.empty())
        std::fprintf(file_, " %.*s", static_cast<int>(text.size()), text.data());
    std::fputc('\n', file_);
    std::fflush(file_);
}

} // namespace sim
