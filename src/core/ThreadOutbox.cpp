#include "core/ThreadOutbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace QV {

namespace {
const QEvent::Type kWake = static_cast<QEvent::Type>(QEvent::registerEventType());
}

ThreadOutbox::ThreadOutbox(QObject *parent) : QObject(parent) {}

void ThreadOutbox::post(std::function<void()> fn)
{
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(fn));
        wake = !wakePosted_;
        wakePosted_ = true;
    }
    if (wake)
        QCoreApplication::postEvent(this, new QEvent(kWake));
}

void ThreadOutbox::postQuietly(std::function<void()> fn)
{
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(fn));
}

void ThreadOutbox::wakeForQuiet()
{
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        wake = !pending_.empty() && !wakePosted_;
        wakePosted_ = wakePosted_ || wake;
    }
    if (wake)
        QCoreApplication::postEvent(this, new QEvent(kWake));
}

bool ThreadOutbox::quietWaiting() const
{
    std::lock_guard lock(mutex_);
    return !pending_.empty() && !wakePosted_;
}

bool ThreadOutbox::event(QEvent *e)
{
    if (e->type() != kWake)
        return QObject::event(e);
    {
        std::lock_guard lock(mutex_);
        wakePosted_ = false; // this one is being handled
    }
    // A closure may delete this outbox with its owner (a logout ends the link while a modal box is open).
    const QPointer<ThreadOutbox> alive(this);
    // Everything that has arrived runs in this pass. Before a closure runs, a wake-up for the rest
    // goes into Qt's queue, so a modal box opened by it still lets the later closures through in order.
    for (;;) {
        std::function<void()> fn;
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty())
                return true;
            fn = std::move(pending_.front());
            pending_.pop_front();
            wake = !pending_.empty() && !wakePosted_;
            if (wake)
                wakePosted_ = true;
        }
        if (wake)
            QCoreApplication::postEvent(this, new QEvent(kWake));
        fn();
        if (!alive)
            return true;
    }
}

} // namespace QV
