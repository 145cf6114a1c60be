#pragma once

#include "device/ScanDecoder.h"
#include "device/ScanRing.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

namespace QV {

class LinkReporter;
class SerialLine;
struct LinkShared;

// One "scanraw": writes the command, streams the decoded reply to the window batch by batch, and
// reads on after "}" to its prompt so the next job never takes that prompt for its own answer.
// Readings may come as slowly as they like; only 5 s without any byte ends the scan early.
class ScanJob {
public:
    enum class Outcome {
        Ended,         // "}" came
        EndedLineLost, // "}" came, then the line went away before the prompt
        NotSent,       // the port cannot be opened or the write failed
        Silent,        // 5 s without any byte before "}"
        Lost,          // the far side went away before "}"
        Stopped,       // the link is being destroyed
    };

    static constexpr int kSilentMs = 5000;

    ScanJob(SerialLine &line, LinkReporter &reporter, LinkShared &shared);

    // The command line as the analyzer receives it, without its line end: the one spelling of it.
    static QByteArray command(std::int64_t startHz, std::int64_t stopHz, int points);

    Outcome run(std::int64_t startHz, std::int64_t stopHz, int points);

private:
    Outcome stream(int points);

    SerialLine &line_;
    LinkReporter &reporter_;
    LinkShared &shared_;
    std::unique_ptr<ScanRing> ring_; // 128 KiB: kept off the stack
    ScanDecoder decoder_;
};

} // namespace QV
