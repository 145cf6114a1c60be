#include "core/ThreadOutbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace QV {

namespace {
const QEvent::Type kWake = static_cast<QEvent::Type>(QEvent::registerEventType());
}

ThreadOutbox::ThreadOutbox(QObject *parent) : QObject(parent) {}

// The wake-up event is made under the lock and read under it again (event()): Qt's own queue hands it
// over safely, but in code the thread checker cannot see into, so the lock is what shows the order.
void ThreadOutbox::post(std::function<void()> fn)
{
    QEvent *wake = nullptr;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(fn));
        if (!wakePosted_)
            wake = new QEvent(kWake);
        wakePosted_ = true;
    }
    if (wake != nullptr)
        QCoreApplication::postEvent(this, wake);
}

void ThreadOutbox::postQuietly(std::function<void()> fn)
{
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(fn));
}

void ThreadOutbox::wakeForQuiet()
{
    QEvent *wake = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!pending_.empty() && !wakePosted_) {
            wake = new QEvent(kWake);
            wakePosted_ = true;
        }
    }
    if (wake != nullptr)
        QCoreApplication::postEvent(this, wake);
}

bool ThreadOutbox::quietWaiting() const
{
    std::lock_guard lock(mutex_);
    return !pending_.empty() && !wakePosted_;
}

bool ThreadOutbox::event(QEvent *e)
{
    bool ours = false;
    {
        std::lock_guard lock(mutex_);
        ours = e->type() == kWake;
        if (ours)
            wakePosted_ = false; // this one is being handled
    }
    if (!ours)
        return QObject::event(e);
    // A closure may delete this outbox with its owner (a logout ends the link while a modal box is open).
    const QPointer<ThreadOutbox> alive(this);
    // Everything that has arrived runs in this pass. Before a closure runs, a wake-up for the rest
    // goes into Qt's queue, so a modal box opened by it still lets the later closures through in order.
    for (;;) {
        std::function<void()> fn;
        QEvent *wake = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty())
                return true;
            fn = std::move(pending_.front());
            pending_.pop_front();
            if (!pending_.empty() && !wakePosted_) {
                wake = new QEvent(kWake);
                wakePosted_ = true;
            }
        }
        if (wake != nullptr)
            QCoreApplication::postEvent(this, wake);
        fn();
        if (!alive)
            return true;
    }
}

} // namespace QV
