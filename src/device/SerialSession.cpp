#include "device/SerialSession.h"
#include "device/WindowOutbox.h"

#include "device/DeviceLink.h"
#include "device/ScreenImage.h"
#include "device/SerialThread.h"

#include <QMetaEnum>

#include <algorithm>
#include <chrono>
#include <vector>

namespace QV {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kBaud = 115200;
constexpr qint64 kReadBufferSize = 1'000'000;
constexpr int kWriteTimeoutMs = 2000;
constexpr int kFirstAnswerMs = 40;
constexpr int kSilenceMs = 20;
constexpr int kReopenMs = 10;
constexpr int kCaptureTimeoutMs = 5000;
constexpr int kCaptureEnough = 153'590;
constexpr int kProgressStep = 16'384;
// The longest single wait on the port, so that destruction is noticed promptly.
constexpr int kWaitSliceMs = 50;

const QByteArray kPrompt = QByteArrayLiteral("ch>");

QByteArray toAscii(const QString &text)
{
    QByteArray out(text.size(), '?');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80)
            out[i] = static_cast<char>(c);
    }
    return out;
}

QString fromAscii(const QByteArray &bytes)
{
    QString out(bytes.size(), u'?');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b < 0x80)
            out[i] = QChar(b);
    }
    return out;
}

class PortByteSource : public ByteSource {
public:
    explicit PortByteSource(QSerialPort &port) : port_(port) {}
    std::int64_t bytesAvailable() override { return port_.bytesAvailable(); }
    std::int64_t read(std::uint8_t *data, std::int64_t maxSize) override
    {
        return port_.read(reinterpret_cast<char *>(data), maxSize);
    }

private:
    QSerialPort &port_;
};

} // namespace

SerialSession::SerialSession(SerialThread &thread, LinkShared &shared, DeviceLink *link)
    : thread_(thread), shared_(shared), link_(link), ring_(std::make_unique<ScanRing>())
{
    std::lock_guard lock(shared_.mutex);
    name_ = shared_.portName;
    port_.setPortName(name_);
    port_.setReadBufferSize(kReadBufferSize);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
}

SerialSession::~SerialSession()
{
    port_.close();
}

void SerialSession::toWindow(std::function<void()> fn)
{
    shared_.outbox->post(std::move(fn));
}

void SerialSession::postLog(QStringList lines)
{
    if (lines.isEmpty())
        return;
    toWindow([link = link_, lines = std::move(lines)] { emit link->logLines(lines); });
}

void SerialSession::setName(const QString &name)
{
    name_ = name;
    port_.setPortName(name);
    port_.setBaudRate(kBaud);
    std::lock_guard lock(shared_.mutex);
    shared_.portName = name;
}

void SerialSession::applyPortName(const QString &name)
{
    setName(name);
}

void SerialSession::publishOpen()
{
    const bool open = port_.isOpen();
    if (shared_.open.exchange(open) != open)
        toWindow([link = link_, open] { emit link->openChanged(open); });
}

bool SerialSession::openNow()
{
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

void SerialSession::closeNow()
{
    if (port_.isOpen())
        port_.close();
    port_.clearError();
    publishOpen();
}

void SerialSession::closePort()
{
    closeNow();
}

void SerialSession::dropInput()
{
    port_.clear(QSerialPort::Input);
    readWaiting();
}

bool SerialSession::writeAll(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return true;
    if (port_.write(bytes) != bytes.size())
        return false;
    while (port_.bytesToWrite() > 0) {
        if (!port_.waitForBytesWritten(kWriteTimeoutMs))
            return false;
    }
    return true;
}

QByteArray SerialSession::readWaiting()
{
    // Bytes reach the port object only when it polls; a zero wait collects what the system holds.
    for (int i = 0; i < 8 && port_.waitForReadyRead(0); ++i) {
    }
    if (port_.error() == QSerialPort::TimeoutError)
        port_.clearError();
    return port_.readAll();
}

SerialSession::Wait SerialSession::waitForData(int ms, bool newBytesOnly)
{
    if (!newBytesOnly && port_.bytesAvailable() > 0)
        return Wait::Data;
    const auto deadline = Clock::now() + milliseconds(ms);
    for (;;) {
        if (thread_.stopping())
            return Wait::Stopped;
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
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

QString SerialSession::failureText() const
{
    const QMetaEnum kinds = QMetaEnum::fromType<QSerialPort::SerialPortError>();
    const char *kind = kinds.valueToKey(port_.error());
    return QStringLiteral("QSerialPort::%1: %2 (%3)")
        .arg(QString::fromLatin1(kind ? kind : "UnknownError"), port_.errorString(), name_);
}

void SerialSession::failSend()
{
    toWindow([link = link_] {
        emit link->message(
            {QStringLiteral("Error sending command to Rodedu"), QStringLiteral("Error"), MessageIcon::None});
    });
    closeNow();
}

void SerialSession::command(const QString &t)
{
    const QString sent = QStringLiteral(">>") + t;
    toWindow([link = link_, sent, logged = logging()] {
        if (logged)
            emit link->logLines({sent});
        emit link->commandLogged(sent);
    });

    if (!port_.isOpen() && !openNow())
        return failSend();
    dropInput();
    if (!writeAll(toAscii(t)) || !writeAll(QByteArrayLiteral("\r\n")))
        return failSend();
    if (t.startsWith(QLatin1String("scanraw")))
        return scan();
    readAnswer();
}

void SerialSession::readAnswer()
{
    QStringList log;
    QByteArray tail;
    int waitMs = kFirstAnswerMs;
    for (;;) {
        const Wait wait = waitForData(waitMs);
        if (wait == Wait::Stopped)
            return;
        if (wait == Wait::Lost) {
            postLog(std::move(log));
            return failSend();
        }
        const QByteArray piece = wait == Wait::Data ? port_.readAll() : QByteArray();
        if (logging())
            log.append(QStringLiteral("<<") + fromAscii(piece));
        if (piece.isEmpty())
            break;
        // The prompt may arrive split over two reads, so look at the previous tail too.
        const QByteArray seen = tail + piece;
        if (seen.contains(kPrompt))
            break;
        tail = seen.right(kPrompt.size() - 1);
        waitMs = kSilenceMs;
    }
    postLog(std::move(log));
}

void SerialSession::abandonScan()
{
    shared_.workerWork = 0;
    toWindow([link = link_] { emit link->scanAbandoned(); });
}

void SerialSession::scan()
{
    shared_.workerWork = 1;
    ring_->reset();
    decoder_.reset();
    {
        std::lock_guard lock(shared_.mutex);
        decoder_.setScale(shared_.perdB, shared_.zerodB);
    }
    PortByteSource source(port_);
    bool ended = false;
    bool lostReported = false;
    QByteArray tail;
    bool anyData = false;
    auto lastData = Clock::now();
    // Before the first byte the analyzer gets the same grace as a command's first answer.
    const auto silent = [&] {
        return Clock::now() - lastData >= milliseconds(anyData ? kSilenceMs : kFirstAnswerMs);
    };

    while (!thread_.stopping()) {
        if (!port_.isOpen()) {
            if (ended)
                return; // only the prompt was still due
            if (thread_.hasWaitingJobs() && silent())
                return abandonScan();
            if (!thread_.pause(kReopenMs))
                return;
            if (openNow()) {
                if (!thread_.pause(kReopenMs))
                    return;
                dropInput();
            }
            continue;
        }

        const Wait wait = waitForData(kSilenceMs);
        if (wait == Wait::Stopped)
            return;
        if (wait == Wait::Lost) {
            closeNow();
            if (!lostReported) {
                lostReported = true;
                toWindow([link = link_] { emit link->portLost(); });
            }
            continue;
        }
        if (wait == Wait::Silence) {
            if (ended)
                return;
            // A stalled analyzer must not hold back the job the user is waiting for.
            if (thread_.hasWaitingJobs() && silent())
                return abandonScan();
            continue;
        }
        lastData = Clock::now();
        anyData = true;

        if (ended) {
            const QByteArray seen = tail + port_.readAll();
            if (seen.contains(kPrompt))
                return;
            tail = seen.right(kPrompt.size() - 1);
            continue;
        }

        ScanBatch batch;
        QStringList log;
        QStringList *logTo = logging() ? &log : nullptr;
        while (port_.bytesAvailable() > 0) {
            ring_->Buffer_Fill(source);
            decoder_.decode(*ring_, batch, logTo);
        }
        ended = std::any_of(batch.begin(), batch.end(),
                            [](const ScanEvent &e) { return e.kind == ScanEvent::Kind::SweepEnd; });
        if (ended)
            shared_.workerWork = 0;
        if (!batch.empty() || !log.isEmpty()) {
            toWindow([link = link_, batch = std::move(batch), log = std::move(log)] {
                if (!log.isEmpty())
                    emit link->logLines(log);
                if (!batch.empty())
                    emit link->scanBatch(batch);
            });
        }
        if (ended) {
            if (decoder_.promptAfterSweepEnd())
                return;
            tail = decoder_.textTailAfterSweepEnd();
        }
    }
}

int SerialSession::checkSweeper(const QString &name)
{
    if (name.isEmpty())
        return 0;
    closeNow();
    setName(name);
    if (!openNow())
        return 0;
    if (!thread_.pause(200))
        return 0;
    if (!writeAll(QByteArrayLiteral("info\r\n")))
        return 0;
    if (!thread_.pause(100))
        return 0;
    if (readWaiting().contains("Rodedu"))
        return 1;
    closeNow();
    toWindow([link = link_] {
        emit link->message({QStringLiteral("No Rodedu found"), QStringLiteral("Error"), MessageIcon::None});
    });
    return 0;
}

QStringList SerialSession::probePorts(const QStringList &names, const std::function<void(int, int)> &progress)
{
    QStringList found;
    const int total = static_cast<int>(names.size());
    for (int i = 0; i < total && !thread_.stopping(); ++i) {
        closeNow();
        setName(names.at(i));
        if (openNow() && thread_.pause(10) && writeAll(QByteArrayLiteral("info\r\n")) && thread_.pause(200) &&
            readWaiting().contains("Rodedu"))
            found.append(names.at(i));
        port_.clearError();
        if (progress)
            progress(i + 1, total);
    }
    return found;
}

QString SerialSession::openNamed(const QString &name)
{
    closeNow();
    setName(name);
    if (name == QLatin1String("Mockup"))
        return {};
    if (!openNow()) {
        const QString text = failureText();
        port_.clearError();
        return text;
    }
    thread_.pause(500);
    return {};
}

void SerialSession::capture()
{
    CaptureResult result;
    const auto outerFailure = [&] {
        result.replaceImage = false;
        result.message = {failureText(), QStringLiteral("Capture Error"), MessageIcon::Error};
        closeNow();
    };
    const auto finish = [&] { toWindow([link = link_, result] { emit link->captureFinished(result); }); };

    closeNow();
    if (!openNow()) {
        outerFailure();
        return finish();
    }
    if (!thread_.pause(200))
        return;
    dropInput();
    if (!writeAll(QByteArrayLiteral("capture\r\n"))) {
        outerFailure();
        return finish();
    }

    const auto lineDeadline = Clock::now() + milliseconds(kCaptureTimeoutMs);
    while (!port_.canReadLine()) {
        const auto left = std::chrono::duration_cast<milliseconds>(lineDeadline - Clock::now()).count();
        const Wait wait = left > 0 ? waitForData(static_cast<int>(left), true) : Wait::Silence;
        if (wait == Wait::Stopped)
            return;
        if (wait == Wait::Data)
            continue;
        // The wait slices clear their own timeouts, so the timeout is named here.
        const QString text =
            wait == Wait::Silence
                ? QStringLiteral("QSerialPort::TimeoutError: Operation timed out (%1)").arg(name_)
                : failureText();
        result.message = {text, QStringLiteral("Capture Error"), MessageIcon::Error};
        closeNow();
        return finish();
    }
    QByteArray line = port_.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (!line.startsWith("capture")) {
        result.message = {QStringLiteral("Unexpected response from device"),
                          QStringLiteral("Capture File Error"), MessageIcon::Error};
        dropInput();
        return finish();
    }

    std::vector<std::uint8_t> block(kScreenBytes, 0);
    int total = 0;
    int reported = 0;
    bool complete = true;
    while (total < kCaptureEnough) {
        const Wait wait = waitForData(kCaptureTimeoutMs);
        if (wait == Wait::Stopped)
            return;
        if (wait != Wait::Data) {
            complete = false; // bytes stopped: the picture stays black, without a message
            port_.clearError();
            break;
        }
        const qint64 n = port_.read(reinterpret_cast<char *>(block.data()) + total, kScreenBytes - total);
        if (n <= 0) {
            complete = false;
            break;
        }
        total += static_cast<int>(n);
        if (total - reported >= kProgressStep || total >= kCaptureEnough) {
            reported = total;
            toWindow([link = link_, total] { emit link->captureProgress(total); });
        }
    }
    result.replaceImage = true;
    if (complete) {
        result.image = DecodeScreenImage(block);
    } else {
        result.image = QImage(kScreenWidth, kScreenHeight, QImage::Format_RGB888);
        result.image.fill(Qt::black);
    }
    finish();
}

} // namespace QV
