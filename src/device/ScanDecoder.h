#pragma once

#include "device/ScanEvent.h"
#include "device/ScanRing.h"

#include "core/LogLines.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

namespace QV {

// Decodes the scan reply held in a ScanRing: line ends are skipped, "{" starts a sweep, "x" and
// two value bytes are a reading, "}" ends the sweep, anything else is a text line for the log. A
// text line ends after CR or LF, before "x", "{" or "}", or where the ring runs dry.
// A reading whose value bytes have not arrived yet is kept and finished by the next call.
// The prompt "ch>" ends the reply: when it comes, byte for byte, after the reply began ("{" or a
// reading) but before any "}", a sweep end is decoded there, so a reply whose "}" was lost or
// swallowed by a reading still ends at once. In a sound reply those three bytes never follow each
// other, as every third byte is "x".
class ScanDecoder {
public:
    void setScale(double perdB, double zerodB);
    // Forgets a partial reading and the text seen after the last sweep end.
    void reset();

    // Decodes every item the ring holds. Events are appended to events; when log is not null, the
    // log-window lines are appended to it.
    void decode(ScanRing &ring, ScanBatch &events, LogLines *log);

    bool hasPartialReading() const { return pending_ != Pending::None; }
    // The fewest bytes that can still come before the "}" of a sweep of `points` readings, of which
    // `levels` are decoded: "{" if not yet seen, the rest of a partial reading, three bytes a reading
    // to come, and the "}" itself.
    std::int64_t bytesBeforeSweepEnd(int points, int levels) const
    {
        const int partial = pending_ == Pending::NeedLow ? 2 : pending_ == Pending::NeedHigh ? 1 : 0;
        const int whole = std::max(0, points - levels - (partial > 0 ? 1 : 0));
        return (begun_ ? 0 : 1) + partial + 3 * std::int64_t{whole} + 1;
    }
    // Whether "ch>" was decoded as text since the last "}", and the last text bytes since then
    // (at most two), so a prompt split across reads can still be recognised.
    bool promptAfterSweepEnd() const { return promptAfterEnd_; }
    const QByteArray &textTailAfterSweepEnd() const { return afterEnd_; }

    double level(unsigned raw) const { return raw / perdB_ + zerodB_; }

private:
    enum class Pending : std::uint8_t { None, NeedLow, NeedHigh };

    void decodeOne(ScanRing &ring, ScanBatch &events, LogLines *log);
    void finishReading(std::uint8_t hi, ScanBatch &events, LogLines *log);
    void readTextLine(ScanRing &ring, std::uint8_t first, LogLines *log);
    void noteTextAfterEnd(std::uint8_t b);
    std::uint8_t take(ScanRing &ring);
    void endSweep(ScanBatch &events, LogLines *log);

    double perdB_ = 32.0;
    double zerodB_ = -128.0;
    Pending pending_ = Pending::None;
    std::uint8_t lo_ = 0;
    bool ended_ = false;
    bool begun_ = false;
    bool promptSeen_ = false;  // the last byte taken completed "ch>"
    std::uint32_t recent_ = 0; // the last three bytes taken
    bool promptAfterEnd_ = false;
    QByteArray afterEnd_;
};

} // namespace QV
