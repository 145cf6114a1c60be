#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace QV {

class SerialSession;

// The "Serial Thread": runs posted jobs one at a time, in order, on the session that owns the port.
// Between jobs it gives the session its idle turns when the session asks for them.
class SerialThread : public QThread {
public:
    using Job = std::function<void(SerialSession &)>;
    // Creates the session on the new thread, so the port lives there.
    using SessionFactory = std::function<std::unique_ptr<SerialSession>(SerialThread &)>;

    explicit SerialThread(SessionFactory factory);
    // Asks the running job to stop at its next wait and joins the thread.
    ~SerialThread() override;

    void post(Job job);
    bool hasWaitingJobs() const { return waiting_.load() > 0; }
    bool stopping() const { return stop_.load(); }
    // Sleeps ms milliseconds; returns false at once when the thread is being stopped.
    bool pause(int ms);

protected:
    void run() override;

private:
    SessionFactory factory_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::atomic<int> waiting_{0};
    std::atomic<bool> stop_{false};
};

} // namespace QV
