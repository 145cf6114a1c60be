#pragma once

#include "device/CaptureResult.h"

#include <optional>

namespace QV {

class LinkReporter;
class SerialLine;

// "capture": reopens the port, reads the echo line and the 153,600-byte screen.
class CaptureJob {
public:
    CaptureJob(SerialLine &line, LinkReporter &reporter) : line_(line), reporter_(reporter) {}

    // The outcome to show; none when the link is being destroyed.
    std::optional<CaptureResult> run();

private:
    SerialLine &line_;
    LinkReporter &reporter_;
};

} // namespace QV
