#include "recording/RecordingWriter.h"

#include "recording/RecordingWorker.h"

#include <QCoreApplication>

namespace QV {

RecordingWriter::RecordingWriter(RecordingOptions options, QObject *parent) : QObject(parent)
{
    qRegisterMetaType<QV::RecordingStatus>();
    thread_.setObjectName(QStringLiteral("Recording Thread"));
    worker_ = new RecordingWorker(std::move(options));
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &RecordingWorker::statusChanged, this, [this](const RecordingStatus &status) {
        status_ = status;
        emit statusChanged(status);
    });
    connect(worker_, &RecordingWorker::failed, this, [this](const QString &reason) {
        failed_ = true;
        emit failedWith(reason);
    });
    connect(worker_, &RecordingWorker::serverChanged, this, &RecordingWriter::serverChanged);
    thread_.start();
    QMetaObject::invokeMethod(worker_, &RecordingWorker::open, Qt::QueuedConnection);
}

RecordingWriter::~RecordingWriter()
{
    finish();
}

void RecordingWriter::append(SweepRecord sweep)
{
    if (!thread_.isRunning())
        return;
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, sweep = std::move(sweep)]() mutable { worker->take(std::move(sweep)); },
        Qt::QueuedConnection);
}

void RecordingWriter::describeAnalyzer(const QString &info)
{
    if (!thread_.isRunning())
        return;
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, info] { worker->describeAnalyzer(info); }, Qt::QueuedConnection);
}

void RecordingWriter::finish()
{
    if (!thread_.isRunning())
        return;
    QMetaObject::invokeMethod(worker_, &RecordingWorker::finish, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    worker_ = nullptr;
    // The worker's last reports are queued for this thread: take them now, so status() is final.
    QCoreApplication::sendPostedEvents(this);
}

} // namespace QV
