#include "device/SerialLine.h"

#include "device/SerialThread.h"

#include <QFileInfo>
#include <QMetaEnum>

#include <algorithm>
#include <chrono>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <termios.h>
#endif

namespace QV {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kBaud = 115200;
constexpr qint64 kReadBufferSize = 1'000'000;
constexpr int kWriteTimeoutMs = 2000;
// The longest single wait on the port, so that destruction is noticed promptly.
constexpr int kWaitSliceMs = 50;

} // namespace

SerialLine::SerialLine(SerialThread &thread, const QString &name, std::function<void(bool)> openChanged)
    : thread_(thread), openChanged_(std::move(openChanged))
{
    port_.setReadBufferSize(kReadBufferSize);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    setName(name);
}

SerialLine::~SerialLine()
{
    port_.close();
}

void SerialLine::setName(const QString &name)
{
    name_ = name;
    port_.setPortName(name);
    port_.setBaudRate(kBaud);
}

void SerialLine::publishOpen()
{
    const bool open = port_.isOpen();
    if (open == reportedOpen_)
        return;
    reportedOpen_ = open;
    if (openChanged_)
        openChanged_(open);
}

bool SerialLine::open()
{
    wakeAfter_ = 1;
    const bool ok = port_.open(QIODevice::ReadWrite);
    if (ok) {
        // A pty refuses the modem lines; that is no failure of the link.
        port_.setDataTerminalReady(false);
        port_.setRequestToSend(false);
        port_.clearError();
    }
    publishOpen();
    return ok;
}

void SerialLine::close()
{
    wakeAfter_ = 1;
    if (port_.isOpen())
        port_.close();
    port_.clearError();
    publishOpen();
}

void SerialLine::dropInput()
{
    port_.clear(QSerialPort::Input);
    readWaiting();
}

bool SerialLine::write(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return true;
    qsizetype sent = 0;
#ifdef Q_OS_UNIX
    // A command line fits the system's buffer at once: written straight to the port it leaves
    // without the port object's buffer, notifier and wait for room, which made each of a sweep
    // start's commands about 15 us later. What does not go out so (a part, an error) takes the
    // port object's own way, which reports it as before.
    if (port_.bytesToWrite() == 0) {
        const ssize_t n = ::write(static_cast<int>(port_.handle()), bytes.constData(),
                                  static_cast<std::size_t>(bytes.size()));
        if (n == bytes.size())
            return true;
        sent = std::max<qsizetype>(0, n);
    }
#endif
    const qsizetype rest = bytes.size() - sent;
    if (port_.write(bytes.constData() + sent, rest) != rest)
        return false;
    while (port_.bytesToWrite() > 0) {
        if (!port_.waitForBytesWritten(kWriteTimeoutMs))
            return false;
    }
    return true;
}

void SerialLine::collectHeld(int polls)
{
    // Bytes reach the port object only when it polls; a zero wait collects what the system holds.
    for (int i = 0; i < polls && port_.waitForReadyRead(0); ++i) {
    }
    if (port_.error() == QSerialPort::TimeoutError)
        port_.clearError();
}

QByteArray SerialLine::readWaiting()
{
    collectHeld(8);
    return port_.readAll();
}

SerialLine::Wait SerialLine::waitForData(int ms, bool newBytesOnly)
{
    if (!newBytesOnly && port_.bytesAvailable() > 0)
        return Wait::Data;
    const auto deadline = Clock::now() + milliseconds(ms);
    for (;;) {
        if (thread_.stopping())
            return Wait::Stopped;
        // Rounded up: a part of a millisecond left is waited for, not reported as silence at once.
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Wait::Silence;
        const bool got = port_.waitForReadyRead(static_cast<int>(std::min<long long>(left, kWaitSliceMs)));
        const QSerialPort::SerialPortError error = port_.error();
        if (got) {
            // A hung-up USB port reads as "ready" with nothing in it.
            return port_.bytesAvailable() > 0 ? Wait::Data : Wait::Lost;
        }
        if (error != QSerialPort::TimeoutError)
            return Wait::Lost; // ResourceError when a pty's far side closed, or an early return
        port_.clearError();
    }
}

void SerialLine::setWakeAfter(int bytes)
{
    bytes = std::clamp(bytes, 1, 255);
    if (bytes == wakeAfter_ || !port_.isOpen())
        return;
#ifdef Q_OS_LINUX
    // Without a character timer the line discipline reports the port readable only once VMIN
    // bytes wait; reads stay non-blocking and take whatever is there.
    const int fd = static_cast<int>(port_.handle());
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return;
    t.c_cc[VMIN] = static_cast<cc_t>(bytes > 1 ? bytes : 0);
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &t) != 0)
        return;
    wakeAfter_ = bytes;
#endif
}

bool SerialLine::takeHeld()
{
    if (wakeAfter_ > 1) {
        setWakeAfter(1);
        collectHeld(1);
    }
    return port_.bytesAvailable() > 0;
}

bool SerialLine::lost()
{
    const QSerialPort::SerialPortError error = port_.error();
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
        return true;
    return error != QSerialPort::NoError && hungUp();
}

bool SerialLine::hungUp()
{
    if (!port_.isOpen())
        return false;
#ifdef Q_OS_UNIX
    // No events asked: a hang-up or an error still shows, and waiting bytes stay for the next job.
    pollfd fd{static_cast<int>(port_.handle()), 0, 0};
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    return false;
#endif
}

QString SerialLine::failureText() const
{
    // Refused although this user may read and write the device: another program holds it (its lock
    // file or an exclusive open), which the port reports only as a permission error.
    const QFileInfo device(name_);
    if (port_.error() == QSerialPort::PermissionError && device.isReadable() && device.isWritable())
        return QStringLiteral("%1 is in use by another program").arg(name_);
    const QMetaEnum kinds = QMetaEnum::fromType<QSerialPort::SerialPortError>();
    const char *kind = kinds.valueToKey(port_.error());
    return QStringLiteral("QSerialPort::%1: %2 (%3)")
        .arg(QString::fromLatin1(kind ? kind : "UnknownError"), port_.errorString(), name_);
}

bool SerialLine::stopping() const
{
    return thread_.stopping();
}

bool SerialLine::pause(int ms)
{
    return thread_.pause(ms);
}

} // namespace QV
