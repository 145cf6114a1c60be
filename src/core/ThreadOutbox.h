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

protected:
    bool event(QEvent *e) override;

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
    bool wakePosted_ = false; // one wake-up event is in Qt's queue while closures are pending
};

} // namespace QV
