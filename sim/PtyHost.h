#pragma once

#include "Analyzer.h"
#include "EventLog.h"

#include <chrono>
#include <optional>
#include <string>

namespace sim {

// Puts the analyzer on a pseudo-terminal: one client at a time, paced by the reply's timing,
// and a fresh pty after a hang-up, as a replugged device comes back.
class PtyHost {
public:
    PtyHost(Analyzer &analyzer, EventLog &log, std::string link, std::chrono::milliseconds backAfter);
    ~PtyHost();
    PtyHost(const PtyHost &) = delete;
    PtyHost &operator=(const PtyHost &) = delete;

    // SIGINT and SIGTERM end Run(); call once before it.
    static bool InstallSignalHandlers();

    // Serves until a signal; false when no pty could be made.
    bool Run();

private:
    using Clock = std::chrono::steady_clock;

    bool OpenPty();
    void ClosePty();
    bool ClientPresent() const;
    void ClientGone();
    void ReadInput();
    void StartNextReply();
    void WriteDue();
    void FinishReply();
    // Sleeps up to `timeout`; true when a signal asked us to stop.
    bool WaitForSignal(std::chrono::nanoseconds timeout);

    Analyzer &analyzer_;
    EventLog &log_;
    std::string link_;
    std::chrono::milliseconds backAfter_;

    int master_ = -1;
    bool clientPresent_ = false;
    bool stopping_ = false;

    Reply reply_;
    bool replyActive_ = false;
    std::size_t piece_ = 0;
    std::size_t written_ = 0;
    Clock::time_point replyStart_;
    // Set after the last bytes before a hang-up, so the client can read them before the line drops.
    std::optional<Clock::time_point> hangUpAt_;
};

} // namespace sim
