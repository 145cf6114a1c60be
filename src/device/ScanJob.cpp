#include "device/ScanJob.h"

#include "device/CommandExchange.h"
#include "device/DeviceLink.h"
#include "device/LinkReporter.h"
#include "device/LinkShared.h"
#include "device/SerialLine.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace QV {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A prompt that came after the next command was written would pass for that command's answer,
// so after "}" the wait for it is longer than a command's silence.
constexpr int kPromptSilenceMs = 200;

// A paced scan (its bytes since its first reply came slower than kPacedBytesPerSecond, over at least
// kPacedAfterMs)
// hands its readings to the window at most every kHandOverMs, a sweep's end or a large batch at
// once: such an analyzer sends a small piece every few milliseconds, and waking the window for each
// costs more than drawing them. The thread itself waits on the port meanwhile, with the hand-over as
// its deadline, never blind. A fast scan hands each read over at once, so the window keeps up with it
// and its end brings no backlog.
constexpr int kPacedAfterMs = 5;
constexpr std::int64_t kPacedBytesPerSecond = 200'000;
constexpr int kHandOverMs = 33;
constexpr std::size_t kLargeBatch = 4096;
// The last bytes before a paced sweep's "}" wake the thread piece by piece again: a wait for a byte
// count saw the "}" about 50 us later than a plain wait (measured on a pty at 20,000 readings/s),
// and the next sweep's start waits on it. Three of the analyzer's 64-byte pieces.
constexpr std::int64_t kPlainWaitNearEndBytes = 192;

const QByteArray kPrompt = QByteArrayLiteral("ch>");

// When a paced scan's held readings go to the window: what is left of the scan at the pace so far,
// split into equal parts of at least kHandOverMs, so its last batch comes with "}" and no short
// one just before it wakes the window for nothing. Never later than two hand-overs from now.
Clock::time_point NextHandOver(Clock::time_point now, Clock::time_point replyStarted, int levels, int points)
{
    const auto interval = milliseconds(kHandOverMs);
    if (levels <= 0 || now <= replyStarted)
        return now + interval;
    const auto perLevel = (now - replyStarted) / levels;
    const auto left = perLevel * std::max(0, points - levels);
    const auto parts = std::max<long long>(1, left / interval);
    // The last part waits a little past the expected end, so the end's jitter cannot split it.
    const Clock::duration part =
        parts == 1 ? Clock::duration(left + interval / 4) : Clock::duration(left / parts);
    return now + std::min<Clock::duration>(part, 2 * interval);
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

ScanJob::ScanJob(SerialLine &line, LinkReporter &reporter, LinkShared &shared)
    : line_(line), reporter_(reporter), shared_(shared), ring_(std::make_unique<ScanRing>())
{
}

QByteArray ScanJob::command(std::int64_t startHz, std::int64_t stopHz, int points)
{
    return QByteArrayLiteral("scanraw ") + QByteArray::number(startHz) + ' ' + QByteArray::number(stopHz) +
           ' ' + QByteArray::number(points);
}

ScanJob::Outcome ScanJob::run(std::int64_t startHz, std::int64_t stopHz, int points)
{
    if (!line_.isOpen() && !line_.open())
        return Outcome::NotSent;
    line_.dropInput();
    if (line_.lost())
        return Outcome::Lost;
    // One write: the analyzer wakes once for the line, not again for its end.
    if (!line_.write(command(startHz, stopHz, points) + QByteArrayLiteral("\r\n")))
        return line_.lost() ? Outcome::Lost : Outcome::NotSent;
    shared_.workerWork = 1;
    const Outcome outcome = stream(points);
    shared_.workerWork = 0;
    return outcome;
}

ScanJob::Outcome ScanJob::stream(int points)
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
    // From the first bytes of the reply on: an analyzer may take its time before it starts.
    std::optional<Clock::time_point> replyStarted;
    std::int64_t replyBytes = 0;
    int levels = 0;
    Clock::time_point endedAt;

    ScanBatch batch;
    LogLines log;
    // The command lines logged quietly before this scan reach the window with its first readings,
    // or after a hand-over's time when none come.
    bool quietLogs = reporter_.quietWaiting();
    Clock::time_point handOverAt = Clock::now() + milliseconds(kHandOverMs);
    const auto handOver = [&] {
        const bool wasQuiet = std::exchange(quietLogs, false);
        if (batch.empty() && log.isEmpty()) {
            if (wasQuiet)
                reporter_.flushQuiet();
            return;
        }
        reporter_.toWindow(
            [link = reporter_.link(), batch = std::exchange(batch, {}), log = std::exchange(log, {})] {
                if (!log.isEmpty())
                    emit link->logLines(log);
                if (!batch.empty())
                    emit link->scanBatch(batch);
            });
    };
    const auto finish = [&](Outcome outcome) {
        handOver();
        return outcome;
    };

    // Whatever ends the scan, the jobs after it wake for any byte.
    struct WakeForAnyByte {
        SerialLine &line;
        ~WakeForAnyByte() { line.setWakeAfter(1); }
    } wakeForAnyByte{line_};
    bool paced = false;

    for (;;) {
        const auto now = Clock::now();
        const auto quiet = std::chrono::duration_cast<milliseconds>(now - lastByte).count();
        int waitMs = ended ? kPromptSilenceMs : static_cast<int>(std::max<long long>(1, kSilentMs - quiet));
        const bool holding = !batch.empty() || !log.isEmpty() || quietLogs;
        if (holding) {
            const auto due = std::chrono::duration_cast<milliseconds>(handOverAt - now);
            if (due.count() <= 0) {
                // Bytes the system holds below the wake threshold belong in this hand-over.
                if (!line_.takeHeld()) {
                    handOver();
                    continue;
                }
                waitMs = 0;
            } else {
                waitMs = std::min(waitMs, static_cast<int>(due.count()));
            }
        }
        // A paced sweep wakes the thread once many of its pieces have come, not for each, and at
        // least every hand-over, so a sweep that lost bytes on the way still ends within one; from
        // a few pieces before its "}" on, any byte wakes it.
        const bool batching = paced && !ended && waitMs > 0;
        const std::int64_t farFromEnd = decoder_.bytesBeforeSweepEnd(points, levels) - kPlainWaitNearEndBytes;
        line_.setWakeAfter(
            batching && farFromEnd > 1 ? static_cast<int>(std::min<std::int64_t>(255, farFromEnd)) : 1);
        if (batching)
            waitMs = std::min(waitMs, kHandOverMs);
        SerialLine::Wait wait = line_.waitForData(waitMs);
        if (wait == SerialLine::Wait::Silence && line_.takeHeld())
            wait = SerialLine::Wait::Data;
        if (wait == SerialLine::Wait::Stopped)
            return finish(Outcome::Stopped);
        if (wait == SerialLine::Wait::Lost)
            return finish(ended ? Outcome::EndedLineLost : Outcome::Lost);
        if (wait == SerialLine::Wait::Silence) {
            if (ended)
                return finish(Outcome::Ended);
            if (Clock::now() - lastByte >= milliseconds(kSilentMs))
                return finish(Outcome::Silent);
            continue;
        }
        lastByte = Clock::now();

        if (ended) {
            const QByteArray piece = line_.readAll();
            // The prompt after "}" often comes in a read of its own; the log shows it all the same.
            if (reporter_.logging() && !piece.isEmpty())
                reporter_.log({QStringLiteral("<<") + fromAscii(piece)});
            const QByteArray seen = tail + piece;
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

        const bool heldReadings = !batch.empty() || !log.isEmpty();
        const std::size_t before = batch.size();
        LogLines *logTo = reporter_.logging() ? &log : nullptr;
        while (line_.port().bytesAvailable() > 0) {
            replyBytes += line_.port().bytesAvailable();
            ring_->Buffer_Fill(source);
            decoder_.decode(*ring_, batch, logTo);
        }
        for (auto e = batch.begin() + static_cast<std::ptrdiff_t>(before); e != batch.end(); ++e) {
            levels += e->kind == ScanEvent::Kind::Level ? 1 : 0;
            ended = ended || e->kind == ScanEvent::Kind::SweepEnd;
        }
        if (!ended) {
            const auto readAt = Clock::now();
            if (!replyStarted)
                replyStarted = lastByte;
            const auto runMs = std::chrono::duration_cast<milliseconds>(readAt - *replyStarted).count();
            paced = runMs >= kPacedAfterMs && replyBytes * 1000 < kPacedBytesPerSecond * runMs;
            // A paced scan's readings wait for their hand-over, while the wait at the top of the
            // loop stays on the port, so the "}" is seen as soon as it comes.
            if (!paced || batch.size() >= kLargeBatch)
                handOver();
            else if (!heldReadings)
                handOverAt = quietLogs
                                 ? std::min(handOverAt, NextHandOver(readAt, *replyStarted, levels, points))
                                 : NextHandOver(readAt, *replyStarted, levels, points);
            continue;
        }
        shared_.workerWork = 0;
        endedAt = Clock::now();
        handOver();
        if (decoder_.promptAfterSweepEnd())
            return Outcome::Ended;
        tail = decoder_.textTailAfterSweepEnd();
    }
}

} // namespace QV
