#include "device/ScanJob.h"

#include "device/DeviceLink.h"
#include "device/LinkReporter.h"
#include "device/LinkShared.h"
#include "device/SerialLine.h"

#include <algorithm>
#include <chrono>

namespace QV {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A prompt that came after the next command was written would pass for that command's answer,
// so after "}" the wait for it is longer than a command's silence.
constexpr int kPromptSilenceMs = 200;

const QByteArray kPrompt = QByteArrayLiteral("ch>");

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

ScanJob::ScanJob(SerialLine &line, LinkReporter &reporter, LinkShared &shared)
    : line_(line), reporter_(reporter), shared_(shared), ring_(std::make_unique<ScanRing>())
{
}

ScanJob::Outcome ScanJob::run(std::int64_t startHz, std::int64_t stopHz, int points)
{
    if (!line_.isOpen() && !line_.open())
        return Outcome::NotSent;
    line_.dropInput();
    if (line_.lost())
        return Outcome::Lost;
    const QByteArray command = QByteArrayLiteral("scanraw ") + QByteArray::number(startHz) + ' ' +
                               QByteArray::number(stopHz) + ' ' + QByteArray::number(points);
    if (!line_.write(command) || !line_.write(QByteArrayLiteral("\r\n")))
        return line_.lost() ? Outcome::Lost : Outcome::NotSent;
    shared_.workerWork = 1;
    const Outcome outcome = stream();
    shared_.workerWork = 0;
    return outcome;
}

ScanJob::Outcome ScanJob::stream()
{
    ring_->reset();
    decoder_.reset();
    {
        std::lock_guard lock(shared_.mutex);
        decoder_.setScale(shared_.perdB, shared_.zerodB);
    }
    PortByteSource source(line_.port());
    bool ended = false;
    QByteArray tail;
    auto lastByte = Clock::now();
    Clock::time_point endedAt;

    for (;;) {
        const auto quiet = std::chrono::duration_cast<milliseconds>(Clock::now() - lastByte).count();
        const int waitMs =
            ended ? kPromptSilenceMs : static_cast<int>(std::max<long long>(1, kSilentMs - quiet));
        const SerialLine::Wait wait = line_.waitForData(waitMs);
        if (wait == SerialLine::Wait::Stopped)
            return Outcome::Stopped;
        if (wait == SerialLine::Wait::Lost)
            return ended ? Outcome::EndedLineLost : Outcome::Lost;
        if (wait == SerialLine::Wait::Silence) {
            if (ended)
                return Outcome::Ended;
            if (Clock::now() - lastByte >= milliseconds(kSilentMs))
                return Outcome::Silent;
            continue;
        }
        lastByte = Clock::now();

        if (ended) {
            const QByteArray seen = tail + line_.readAll();
            if (seen.contains(kPrompt))
                return Outcome::Ended;
            // Text after "}" that never brings the prompt must not hold the jobs behind it.
            if (Clock::now() - endedAt >= milliseconds(kSilentMs)) {
                line_.dropInput();
                return Outcome::Ended;
            }
            tail = seen.right(kPrompt.size() - 1);
            continue;
        }

        ScanBatch batch;
        QStringList log;
        QStringList *logTo = reporter_.logging() ? &log : nullptr;
        while (line_.port().bytesAvailable() > 0) {
            ring_->Buffer_Fill(source);
            decoder_.decode(*ring_, batch, logTo);
        }
        ended = std::any_of(batch.begin(), batch.end(),
                            [](const ScanEvent &e) { return e.kind == ScanEvent::Kind::SweepEnd; });
        if (ended) {
            shared_.workerWork = 0;
            endedAt = Clock::now();
        }
        if (!batch.empty() || !log.isEmpty()) {
            reporter_.toWindow([link = reporter_.link(), batch = std::move(batch), log = std::move(log)] {
                if (!log.isEmpty())
                    emit link->logLines(log);
                if (!batch.empty())
                    emit link->scanBatch(batch);
            });
        }
        if (ended) {
            if (decoder_.promptAfterSweepEnd())
                return Outcome::Ended;
            tail = decoder_.textTailAfterSweepEnd();
        }
    }
}

} // namespace QV
