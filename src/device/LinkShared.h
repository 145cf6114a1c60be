#pragma once

#include <QString>

#include <atomic>
#include <mutex>

namespace QV {

class ThreadOutbox;

// What the window thread may read without posting a job.
struct LinkShared {
    std::atomic<bool> open{false};
    std::atomic<int> workerWork{0};
    std::atomic<bool> logging{false};
    std::atomic<bool> reconnecting{false};

    mutable std::mutex mutex; // guards the fields below, never held across a port call
    QString portName;
    QString analyzerInfo; // the last "info" answer that identified the analyzer
    QString openName;     // the port the line has open now (a probe's, say), empty when closed
    double perdB = 32.0;
    double zerodB = -128.0;

    ThreadOutbox *outbox = nullptr; // set before the thread starts, lives as long as the link
};

} // namespace QV
