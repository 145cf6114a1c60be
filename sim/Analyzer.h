#pragma once

#include "DeviceState.h"
#include "LineReader.h"
#include "Options.h"
#include "Random.h"
#include "Reply.h"
#include "Scene.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The virtual analyzer without a line: command bytes in, timed reply pieces out.
class Analyzer {
public:
    static constexpr std::string_view kPrompt = "ch> ";
    static constexpr int kMaxPoints = 100'000;
    // Frequencies beyond this are refused, which also keeps point arithmetic inside 64 bits.
    static constexpr std::int64_t kMaxAbsHz = 100'000'000'000;

    explicit Analyzer(Options options);

    // Takes received bytes; returns the command lines they completed, which are queued for answering.
    std::vector<std::string> Receive(std::span<const std::uint8_t> bytes);
    bool HasPendingLine() const { return !pending_.empty(); }
    // Answers the oldest queued line.
    Reply NextReply();
    // Drops a half-received line, as when the client closes the port mid-line.
    void ResetInput();

    // Answers one command line (without its line end).
    Reply Answer(std::string_view line);

    // A replugged analyzer: input is forgotten and the hang-up budget starts again, but the hang-up
    // does not fire twice.
    void NewSession();

    const DeviceState &State() const { return state_; }
    const Scene &GetScene() const { return scene_; }
    const Options &GetOptions() const { return options_; }
    // The levels of the last scan as sent, in dB.
    const std::vector<double> &LastTrace() const { return lastTrace_; }

private:
    using Arguments = std::span<const std::string_view>;
    struct Command {
        std::string_view name;
        void (Analyzer::*handle)(Arguments, Reply &);
    };
    static const Command kCommands[];

    void Info(Arguments, Reply &reply);
    void Version(Arguments, Reply &reply);
    void Pause(Arguments, Reply &reply);
    void Resume(Arguments, Reply &reply);
    void Attenuate(Arguments arguments, Reply &reply);
    void Rbw(Arguments arguments, Reply &reply);
    void SelectOscillator(Arguments arguments, Reply &reply);
    void SetOscillator(Arguments arguments, Reply &reply);
    void SetRegister(Arguments arguments, Reply &reply);
    void ScanRaw(Arguments arguments, Reply &reply);
    void Capture(Arguments, Reply &reply);

    void AppendGarbage(Reply &reply);
    void Finish(Reply &reply, std::chrono::nanoseconds at);
    void ApplyFaults(Reply &reply, std::string_view word);
    // The --inject and --cut flaws, on a reply whose readings start at dataBegin.
    void ApplySplices(Reply &reply, std::size_t dataBegin, int points) const;

    Options options_;
    Scene scene_;
    DeviceState state_;
    Random noise_;
    Random garbage_;
    LineReader reader_;
    std::deque<std::string> pending_;
    std::vector<double> levels_;
    std::vector<double> lastTrace_;
    std::size_t sessionBytes_ = 0;
    bool hangupArmed_ = true;
    std::size_t hangupWordSeen_ = 0;
};

} // namespace sim
