#include "device/ScanDecoder.h"

namespace QV {

namespace {

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kReturn = 0x0D;
constexpr std::uint8_t kSweepStart = '{';
constexpr std::uint8_t kReading = 'x';
constexpr std::uint8_t kSweepEnd = '}';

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
    promptAfterEnd_ = false;
    afterEnd_.clear();
}

void ScanDecoder::finishReading(std::uint8_t hi, ScanBatch &events, LogLines *log)
{
    const unsigned raw = lo_ + 256u * hi;
    pending_ = Pending::None;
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
        last = ring.Buffer_Read();
        line.append(shown(last));
        noteTextAfterEnd(last);
    }
    if (log)
        log->append(QStringLiteral("<<") + QString::fromLatin1(line));
}

void ScanDecoder::decode(ScanRing &ring, ScanBatch &events, LogLines *log)
{
    while (ring.Buffer_Filled()) {
        if (pending_ == Pending::NeedLow) {
            lo_ = ring.Buffer_Read();
            pending_ = Pending::NeedHigh;
            continue;
        }
        if (pending_ == Pending::NeedHigh) {
            finishReading(ring.Buffer_Read(), events, log);
            continue;
        }
        const std::uint8_t b = ring.Buffer_Read();
        switch (b) {
        case kLineFeed:
        case kReturn:
            break;
        case kReading:
            pending_ = Pending::NeedLow;
            break;
        case kSweepEnd:
            if (log)
                log->append(QStringLiteral("<<}"));
            events.push_back({ScanEvent::Kind::SweepEnd, 0.0});
            ended_ = true;
            promptAfterEnd_ = false;
            afterEnd_.clear();
            break;
        case kSweepStart:
            events.push_back({ScanEvent::Kind::SweepStart, 0.0});
            ended_ = false;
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
}

} // namespace QV
