#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <variant>

namespace QV {

// Every command text the program sends through the command channel; the scan's own command is the
// serial side's, which writes it.
enum class DeviceCommand {
    Attenuate,        // "attenuate {0}"
    SelectOscillator, // "v {0}"
    SetOscillator,    // "o {0}"
    Pause,            // "pause"
    RbwAuto,          // "rbw auto"
    Rbw,              // "rbw {0}"
    Resume,           // "resume"
    Version,          // "version"
    Info,             // "info"
    SpurNoiseMode,    // "p 0 {0}"
};

struct DeviceCommandSpec {
    DeviceCommand command;
    const char *pattern; // "{n}" marks argument n
    int arguments;
};

std::span<const DeviceCommandSpec> DeviceCommandTable();

// Texts go in unchanged; numbers as plain decimals without grouping, a minus sign when negative,
// whole doubles without a fraction ("rbw 3"), 64-bit integers in full.
using CommandArgument = std::variant<QString, std::int64_t, double>;

// The command line without its line end. A missing argument leaves its place empty.
QString FormatCommand(DeviceCommand command, std::initializer_list<CommandArgument> arguments = {});

} // namespace QV
