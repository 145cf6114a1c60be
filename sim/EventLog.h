#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace sim {

// "<steady_clock ns> <event>" per line, flushed at once so another process can follow along.
class EventLog {
public:
    EventLog() = default;
    ~EventLog();
    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;

    // Appends to `path`; false when it cannot be opened.
    bool Open(const std::string &path);
    void Write(std::string_view event, std::string_view text = {});

private:
    std::FILE *file_ = nullptr;
};

} // namespace sim
