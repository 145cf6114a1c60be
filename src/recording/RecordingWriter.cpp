#include "recording/RecordingWriter.h"

#include "core/ThreadOutbox.h"
#include "recording/RecordingWorker.h"

#include <QCoreApplication>

#include <condition_variable>
#include <mutex>

namespace QV {

RecordingWriter::RecordingWriter(RecordingOptions options, QObject *parent)
    : QObject(parent), toWorker_(std::make_unique<ThreadOutbox>()),
      fromWorker_(std::make_unique<ThreadOutbox>())
{
    qRegisterMetaType<QV::RecordingStatus>();
    thread_.setObjectName(QStringLiteral("Recording Thread"));
    worker_ = new RecordingWorker(std::move(options));
    worker_->moveToThread(&thread_);
    toWorker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    // The worker's reports are taken in its own thread and carried over by value.
    ThreadOutbox *back = fromWorker_.get();
    connect(
        worker_, &RecordingWorker::statusChanged, worker_,
        [this, back](const RecordingStatus &status) {
            back->post([this, status] {
                status_ = status;
                emit statusChanged(status);
            });
        },
        Qt::DirectConnection);
    connect(
        worker_, &RecordingWorker::failed, worker_,
        [this, back](const QString &reason) {
            back->post([this, reason] {
                failed_ = true;
                emit failedWith(reason);
            });
        },
        Qt::DirectConnection);
    connect(
        worker_, &RecordingWorker::serverChanged, worker_,
        [this, back](bool reachable, int waiting, const QString &why) {
            back->post([this, reachable, waiting, why] { emit serverChanged(reachable, waiting, why); });
        },
        Qt::DirectConnection);
    thread_.start();
    toWorker_->post([worker = worker_] { worker->open(); });
}

RecordingWriter::~RecordingWriter()
{
    finish();
}

void RecordingWriter::append(SweepRecord sweep)
{
    if (!thread_.isRunning())
        return;
    toWorker_->post(
        [worker = worker_, sweep = std::move(sweep)]() mutable { worker->take(std::move(sweep)); });
}

void RecordingWriter::describeAnalyzer(const QString &info)
{
    if (!thread_.isRunning())
        return;
    toWorker_->post([worker = worker_, info] { worker->describeAnalyzer(info); });
}

void RecordingWriter::finish()
{
    if (!thread_.isRunning())
        return;
    // Waited for on our own lock, not a blocking queued call, so what the worker did before is
    // ordered before what this thread does next.
    std::mutex mutex;
    std::condition_variable cv;
    bool finished = false;
    toWorker_->post([&, worker = worker_] {
        worker->finish();
        std::lock_guard lock(mutex);
        finished = true;
        cv.notify_one();
    });
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return finished; });
    }
    thread_.quit();
    thread_.wait();
    worker_ = nullptr;
    // The worker's last reports wait in the outbox: take them now, so status() is final.
    QCoreApplication::sendPostedEvents(fromWorker_.get());
}

} // namespace QV
