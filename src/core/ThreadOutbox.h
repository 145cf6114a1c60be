#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class QEvent;

namespace QV {

// Hands closures from any thread to the thread this object lives in, in the order they were
// posted. The closures travel through our own mutex, not inside Qt's queued events: Qt is not
// instrumented, so ThreadSanitizer could not see that hand-over otherwise.
class ThreadOutbox : public QObject {
public:
    explicit ThreadOutbox(QObject *parent = nullptr);

    // Any thread.
    void post(std::function<void()> fn);
    // Any thread. Queued in order without waking the receiving thread: it runs with the next post,
    // or at wakeForQuiet(). For what can wait a little, so a burst of them costs no wake-up.
    void postQuietly(std::function<void()> fn);
    // Wakes the receiving thread for closures posted quietly, if any are waiting.
    void wakeForQuiet();
    bool quietWaiting() const;

protected:
    bool event(QEvent *e) override;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
    bool wakePosted_ = false; // one wake-up event is in Qt's queue while closures are pending
};

} // namespace QV
