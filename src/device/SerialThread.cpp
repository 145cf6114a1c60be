/*
 * Feeds posted jobs to a session that is created and destroyed inside run(). One condition
 * variable serves new jobs, pauses and stopping, and mutex_ is released while a job or an idle
 * turn runs, so either may call pause() or have jobs posted meanwhile.
 */
#include "device/SerialThread.h"

#include "device/SerialSession.h"

#include <chrono>

namespace QV {

SerialThread::SerialThread(SessionFactory factory) : factory_(std::move(factory))
{
    setObjectName(QStringLiteral("Serial Thread"));
}

SerialThread::~SerialThread()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    wait();
}

void SerialThread::post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ++waiting_;
    }
    wake_.notify_all();
}

bool SerialThread::pause(int ms)
{
    std::unique_lock lock(mutex_);
    // A posted job also wakes this wait, but the predicate looks only at stop_, so the sleep goes
    // on.
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}

void SerialThread::run()
{
    std::unique_ptr<SerialSession> session = factory_(*this);
    for (;;) {
        Job job;
        bool idleNow = false;
        {
            std::lock_guard lock(mutex_);
            idleNow = jobs_.empty();
        }
        if (idleNow)
            session->beforeWait();
        {
            std::unique_lock lock(mutex_);
            const auto ready = [this] { return stop_.load() || !jobs_.empty(); };
            const int idleMs = session->idleWaitMs();
            if (idleMs < 0) {
                wake_.wait(lock, ready);
            } else if (!wake_.wait_for(lock, std::chrono::milliseconds(idleMs), ready)) {
                lock.unlock();
                session->idle();
                continue;
            }
            // Stopping wins over waiting jobs: those still queued are never run.
            if (stop_)
                break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            --waiting_;
        }
        job(*session);
    }
    session.reset(); // the port closes on this thread, which owns it
}

} // namespace QV
