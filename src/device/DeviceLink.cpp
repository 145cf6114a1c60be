/*
 * Turns calls from the window's side into jobs for the serial thread and returns without waiting
 * for them. post() labels a job with the current intent, the SerialSession runs it, and callbacks
 * travel back through toWindow(). State that the getters read directly, such as the port name and
 * the open flag, sits in shared_. It must be filled before the thread starts and must outlive it.
 */
#include "device/DeviceLink.h"

#include "core/ThreadOutbox.h"
#include "device/SerialSession.h"
#include "device/SerialThread.h"

#include <QSerialPortInfo>

namespace QV {

namespace {

void registerTypes()
{
    qRegisterMetaType<QV::ScanBatch>();
    qRegisterMetaType<QV::LogLines>();
    qRegisterMetaType<QV::ScanFailure>();
    qRegisterMetaType<QV::UserMessage>();
    qRegisterMetaType<QV::CaptureResult>();
}

} // namespace

DeviceLink::DeviceLink(QObject *parent) : AnalyzerLink(parent)
{
    registerTypes();
    shared_ = std::make_unique<LinkShared>();
    shared_->portName = defaultPortName();
    // A child: it outlives the serial thread, which the destructor stops first.
    shared_->outbox = new ThreadOutbox(this);
    LinkShared *shared = shared_.get();
    thread_ = std::make_unique<SerialThread>([shared, this](SerialThread &thread) {
        return std::make_unique<SerialSession>(thread, *shared, this);
    });
    thread_->start(QThread::HighPriority);
}

// The intent is copied when the job is posted, not when it runs. After Send(), beginIntent(),
// scan(), the command still carries the old number even if it is waiting in the queue.
template <typename Job> void DeviceLink::post(Job job)
{
    thread_->post([intent = intent_, job = std::move(job)](SerialSession &s) {
        s.beginJob(intent);
        job(s);
    });
}

DeviceLink::~DeviceLink()
{
    // Done by hand so that the thread is gone before shared_ and the outbox, which its session
    // uses, are destroyed.
    thread_.reset();
}

QStringList DeviceLink::availablePortNames()
{
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names.append(info.portName());
    return names;
}

QString DeviceLink::defaultPortName()
{
    const QStringList names = availablePortNames();
    if (!names.isEmpty())
        return names.first();
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("ttyS0");
#endif
}

// The name is stored at once, so portName() returns it right away, while the session applies it
// only after the jobs queued before it.
void DeviceLink::setPortName(const QString &name)
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->portName = name;
    }
    post([name](SerialSession &s) { s.applyPortName(name); });
}

QString DeviceLink::analyzerInfo() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->analyzerInfo;
}

QString DeviceLink::portName() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->portName;
}

QString DeviceLink::openPortName() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->openName;
}

bool DeviceLink::isOpen() const
{
    return shared_->open.load();
}

int DeviceLink::workerWork() const
{
    return shared_->workerWork.load();
}

bool DeviceLink::reconnectingNow() const
{
    return shared_->reconnecting.load();
}

void DeviceLink::beginIntent()
{
    ++intent_;
}

void DeviceLink::setLogging(bool on)
{
    shared_->logging = on;
}

void DeviceLink::setScale(double perdB, double zerodB)
{
    // Both numbers change under one lock, so a reader holding it never sees a new perdB with an
    // old zerodB. No job is posted, so the change doesn't wait behind queued work.
    std::lock_guard lock(shared_->mutex);
    shared_->perdB = perdB;
    shared_->zerodB = zerodB;
}

void DeviceLink::Send(const QString &t, DoneCallback done)
{
    // done is posted whatever became of the command; it tells the caller that the exchange is
    // over, not that it worked.
    post([t, done = std::move(done)](SerialSession &s) {
        s.command(t);
        if (done)
            s.toWindow(done);
    });
}

void DeviceLink::scan(std::int64_t startHz, std::int64_t stopHz, int points)
{
    post([startHz, stopHz, points](SerialSession &s) { s.scan(startHz, stopHz, points); });
}

void DeviceLink::CheckSweeper(const QString &portName, FoundCallback done)
{
    post([portName, done = std::move(done)](SerialSession &s) {
        const int found = s.checkSweeper(portName);
        if (done)
            s.toWindow([done, found] { done(found); });
    });
}

void DeviceLink::probePorts(const QStringList &names, ProgressCallback progress, PortsCallback done)
{
    post([names, progress = std::move(progress), done = std::move(done)](SerialSession &s) {
        // The callback gets the numbers by value, because it may run after the probe has moved on
        // to the next port.
        const QStringList found = s.probePorts(names, [&s, progress](int n, int total) {
            if (progress)
                s.toWindow([progress, n, total] { progress(n, total); });
        });
        if (done)
            s.toWindow([done, found] { done(found); });
    });
}

void DeviceLink::openPort(const QString &name, OpenCallback done)
{
    post([name, done = std::move(done)](SerialSession &s) {
        // An empty text means success, so ok is derived from it.
        const QString failure = s.openNamed(name);
        if (done)
            s.toWindow([done, failure] { done(failure.isEmpty(), failure); });
    });
}

void DeviceLink::closePort(DoneCallback done)
{
    post([done = std::move(done)](SerialSession &s) {
        s.closePort();
        if (done)
            s.toWindow(done);
    });
}

void DeviceLink::capture()
{
    post([](SerialSession &s) { s.capture(); });
}

} // namespace QV
