#include "device/ScanDecoder.h"

namespace QV {

namespace {

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kReturn = 0x0D;
constexpr std::uint8_t kSweepStart = '{';
constexpr std::uint8_t kReading = 'x';
constexpr std::uint8_t kSweepEnd = '}';
constexpr std::uint32_t kPromptBytes = ('c' << 16) | ('h' << 8) | '>';

char shown(std::uint8_t b)
{
    return (b < 0x20 || b >= 0x80) ? '_' : static_cast<char>(b);
}

} // namespace

void ScanDecoder::setScale(double perdB, double zerodB)
{
    perdB_ = perdB;
    zerodB_ = zerodB;
}

void ScanDecoder::reset()
{
    pending_ = Pending::None;
    ended_ = false;
    begun_ = false;
    promptSeen_ = false;
    recent_ = 0;
    promptAfterEnd_ = false;
    afterEnd_.clear();
}

std::uint8_t ScanDecoder::take(ScanRing &ring)
{
    const std::uint8_t b = ring.Buffer_Read();
    recent_ = ((recent_ << 8) | b) & 0xFFFFFF;
    if (recent_ == kPromptBytes)
        promptSeen_ = true;
    return b;
}

void ScanDecoder::endSweep(ScanBatch &events, LogLines *log)
{
    if (log)
        log->append(QStringLiteral("<<}"));
    events.push_back({ScanEvent::Kind::SweepEnd, 0.0});
    ended_ = true;
    promptAfterEnd_ = false;
    afterEnd_.clear();
}

void ScanDecoder::finishReading(std::uint8_t hi, ScanBatch &events, LogLines *log)
{
    const unsigned raw = lo_ + 256u * hi;
    pending_ = Pending::None;
    begun_ = true;
    events.push_back({ScanEvent::Kind::Level, level(raw)});
    if (log)
        log->appendReading(raw);
}

void ScanDecoder::noteTextAfterEnd(std::uint8_t b)
{
    if (!ended_ || promptAfterEnd_)
        return;
    afterEnd_.append(static_cast<char>(b));
    if (afterEnd_.contains("ch>"))
        promptAfterEnd_ = true;
    if (afterEnd_.size() > 2)
        afterEnd_.remove(0, afterEnd_.size() - 2);
}

void ScanDecoder::readTextLine(ScanRing &ring, std::uint8_t first, LogLines *log)
{
    QByteArray line(1, shown(first));
    noteTextAfterEnd(first);
    std::uint8_t last = first;
    // Ending the line before "{" and "}" too keeps a stray byte in front of a sweep mark from
    // swallowing it, which would otherwise depend on where the reads happened to be cut.
    const auto endsLine = [](std::uint8_t next) {
        return next == kReading || next == kSweepStart || next == kSweepEnd;
    };
    while (ring.Buffer_Filled() && last != kLineFeed && last != kReturn && !endsLine(ring.Buffer_Peek())) {
        last = take(ring);
        line.append(shown(last));
        noteTextAfterEnd(last);
    }
    if (log)
        log->append(QStringLiteral("<<") + QString::fromLatin1(line));
}

void ScanDecoder::decode(ScanRing &ring, ScanBatch &events, LogLines *log)
{
    while (ring.Buffer_Filled()) {
        decodeOne(ring, events, log);
        if (!promptSeen_)
            continue;
        promptSeen_ = false;
        if (ended_) {
            promptAfterEnd_ = true;
        } else if (begun_) {
            // The reply is over without its "}": a reading cut short there is no reading.
            pending_ = Pending::None;
            endSweep(events, log);
            promptAfterEnd_ = true;
        }
    }
}

void ScanDecoder::decodeOne(ScanRing &ring, ScanBatch &events, LogLines *log)
{
    if (pending_ == Pending::NeedLow) {
        lo_ = take(ring);
        pending_ = Pending::NeedHigh;
        return;
    }
    if (pending_ == Pending::NeedHigh) {
        finishReading(take(ring), events, log);
        return;
    }
    const std::uint8_t b = take(ring);
    // A reply has one sweep end; whatever follows it in the same read is text, so a late mark or
    // reading can never reach the sweep that starts next.
    if (ended_) {
        if (b != kLineFeed && b != kReturn)
            readTextLine(ring, b, log);
        return;
    }
    switch (b) {
    case kLineFeed:
    case kReturn:
        break;
    case kReading:
        pending_ = Pending::NeedLow;
        break;
    case kSweepEnd:
        endSweep(events, log);
        break;
    case kSweepStart:
        events.push_back({ScanEvent::Kind::SweepStart, 0.0});
        ended_ = false;
        begun_ = true;
        promptAfterEnd_ = false;
        afterEnd_.clear();
        if (log)
            log->append(QStringLiteral("<<{"));
        break;
    default:
        readTextLine(ring, b, log);
        break;
    }
}

} // namespace QV
