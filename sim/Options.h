#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// Everything the command line can set; the defaults are those of a healthy handheld analyzer.
struct Options {
    std::string scene = "default";
    std::uint64_t seed = 1;
    double noiseDb = 1.5;
    double pointsPerSecond = 2000.0; // 0 = as fast as the line takes it
    std::size_t chunk = 64;
    std::chrono::microseconds promptDelay{200};

    bool silent = false;
    std::optional<std::size_t> stallAfter;
    std::optional<std::size_t> hangupAfter;
    std::chrono::milliseconds backAfter{1000};
    std::size_t garbage = 0;
    std::chrono::milliseconds infoDelay{0};
    bool noId = false;
    std::optional<std::size_t> shortCapture;
    // Flaws written into every scan reply: `cut` bytes taken out at byte `offset` of reading `at`
    // (at = points: the "}"), then `bytes` put in there.
    struct Splice {
        std::size_t at = 0;
        std::size_t offset = 0;
        std::vector<std::uint8_t> bytes;
        std::size_t cut = 0;
    };
    std::vector<Splice> splices;
    // Hangs up once, after `bytes` bytes of the answer to the `nth` line whose first word is `word`.
    struct HangupOn {
        std::string word;
        std::size_t nth = 1;
        std::size_t bytes = 0;
    };
    std::optional<HangupOn> hangupOn;

    std::string link;
    std::string log;
};

struct ParsedOptions {
    Options options;
    std::string error; // empty when the arguments were fine
    bool help = false;
};

ParsedOptions ParseOptions(const std::vector<std::string> &arguments);

extern const char *const kUsage;

} // namespace sim
