/*
 * Turns the argument list into one Options value and stops at the first argument that is unknown,
 * lacks its value or is refused. ParseOptions looks each argument up in a table of flags, whose
 * entries carry a function that parses the text straight into the options and tells whether it was
 * accepted. After an error the options may be partly filled, so the error has to be looked at
 * first.
 */
#include "Options.h"

#include "Scene.h"

#include <array>
#include <charconv>
#include <functional>
#include <string_view>

namespace sim {

const char *const kUsage =
    "usage: rodedu-sim [--link PATH] [--scene default|twotone|harmonics|carrier] [--seed N] [--noise DB]\n"
    "                  [--points-per-second N] [--chunk N] [--prompt-delay US] [--log FILE]\n"
    "                  [--silent] [--stall-after N] [--hangup-after N] [--back-after MS]\n"
    "                  [--garbage N] [--info-delay MS] [--no-id] [--short-capture N]\n"
    "                  [--inject AT:HEX[*N]] [--cut AT:N] [--hangup-on WORD:NTH:BYTES]\n";

namespace {

// Trailing text is refused, but the number before it may already be stored: "12k" leaves 12 in
// value and returns false.
template <typename T> bool ParseNumber(std::string_view text, T &value)
{
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// The target is unsigned, so a minus sign is refused by the parser itself.
bool ParseSize(std::string_view text, std::size_t &value)
{
    return ParseNumber(text, value);
}

// The comparison also turns away "nan", which parses as a number.
bool ParseNonNegative(std::string_view text, double &value)
{
    return ParseNumber(text, value) && value >= 0.0;
}

// Writes only after both checks, so a refused text leaves the default in place.
bool ParseMilliseconds(std::string_view text, std::chrono::milliseconds &value)
{
    std::int64_t ms = 0;
    if (!ParseNumber(text, ms) || ms < 0)
        return false;
    value = std::chrono::milliseconds(ms);
    return true;
}

// "A:B" into its two halves.
bool SplitAt(std::string_view text, std::string_view &first, std::string_view &rest)
{
    // Splits at the first colon only; later ones stay in the second half, where ParseHangupOn
    // splits again.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return false;
    first = text.substr(0, colon);
    rest = text.substr(colon + 1);
    return true;
}

// "READING" or "READING.BYTE".
bool ParseSpot(std::string_view text, Options::Splice &splice)
{
    // "5" means byte 0 of reading 5 and "5.2" its byte 2. "5." and ".2" fail, because an empty
    // text is no number.
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return ParseSize(text, splice.at);
    return ParseSize(text.substr(0, dot), splice.at) && ParseSize(text.substr(dot + 1), splice.offset);
}

// "AT:HEX" or "AT:HEX*N": the bytes, N times over.
bool ParseInject(std::string_view text, Options::Splice &splice)
{
    // "3:0aff*2" puts the bytes 0A FF 0A FF in front of reading 3. Without a star the bytes go in
    // once.
    std::string_view at, hex;
    if (!SplitAt(text, at, hex) || !ParseSpot(at, splice))
        return false;
    std::size_t times = 1;
    if (const std::size_t star = hex.find('*'); star != std::string_view::npos) {
        if (!ParseSize(hex.substr(star + 1), times))
            return false;
        hex = hex.substr(0, star);
    }
    if (hex.empty() || hex.size() % 2 != 0)
        return false;
    std::vector<std::uint8_t> once;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        std::uint8_t byte = 0;
        const auto [ptr, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
        // The pointer check catches pairs like "1g", where parsing stops after one good digit
        // without an error.
        if (ec != std::errc() || ptr != hex.data() + i + 2)
            return false;
        once.push_back(byte);
    }
    for (std::size_t i = 0; i < times; ++i)
        splice.bytes.insert(splice.bytes.end(), once.begin(), once.end());
    return true;
}

// Fills the same struct as an injection but leaves its bytes empty, so applying it only removes.
bool ParseCut(std::string_view text, Options::Splice &splice)
{
    std::string_view at, count;
    return SplitAt(text, at, count) && ParseSpot(at, splice) && ParseSize(count, splice.cut);
}

bool ParseHangupOn(std::string_view text, Options::HangupOn &hangup)
{
    std::string_view word, rest, nth, bytes;
    if (!SplitAt(text, word, rest) || !SplitAt(rest, nth, bytes) || word.empty())
        return false;
    hangup.word = word;
    // Lines are counted from 1 and the counter is raised before it is compared, so an nth of 0
    // could never match.
    return ParseSize(nth, hangup.nth) && hangup.nth > 0 && ParseSize(bytes, hangup.bytes);
}

// For a flag without a value, apply gets an empty text. Returning false makes ParseOptions report
// a bad value.
struct Flag {
    std::string_view name;
    bool takesValue;
    std::function<bool(Options &, std::string_view)> apply;
};

const std::array<Flag, 19> &Flags()
{
    // Built once, on the first call, and kept, so pointers to its entries stay valid. The size
    // must match the number of entries: a spare one would have an empty name and no function to
    // call. Single options overwrite on repetition, while --inject and --cut each add one more
    // splice.
    static const std::array<Flag, 19> flags{{
        {"--link", true, [](Options &o, std::string_view v) { return o.link = v, !v.empty(); }},
        {"--log", true, [](Options &o, std::string_view v) { return o.log = v, !v.empty(); }},
        {"--scene", true,
         [](Options &o, std::string_view v) { return o.scene = v, Scene::Preset(v).has_value(); }},
        {"--seed", true, [](Options &o, std::string_view v) { return ParseNumber(v, o.seed); }},
        {"--noise", true, [](Options &o, std::string_view v) { return ParseNonNegative(v, o.noiseDb); }},
        {"--points-per-second", true,
         [](Options &o, std::string_view v) { return ParseNonNegative(v, o.pointsPerSecond); }},
        {"--chunk", true,
         [](Options &o, std::string_view v) { return ParseSize(v, o.chunk) && o.chunk > 0; }},
        {"--prompt-delay", true,
         [](Options &o, std::string_view v) {
             std::int64_t us = 0;
             // The assignment runs only after both checks; the comma then supplies the true that
             // the assignment itself cannot give.
             return ParseNumber(v, us) && us >= 0 && (o.promptDelay = std::chrono::microseconds(us), true);
         }},
        {"--silent", false, [](Options &o, std::string_view) { return o.silent = true; }},
        {"--stall-after", true,
         [](Options &o, std::string_view v) { return ParseSize(v, o.stallAfter.emplace()); }},
        {"--hangup-after", true,
         [](Options &o, std::string_view v) { return ParseSize(v, o.hangupAfter.emplace()); }},
        {"--back-after", true,
         [](Options &o, std::string_view v) { return ParseMilliseconds(v, o.backAfter); }},
        {"--garbage", true, [](Options &o, std::string_view v) { return ParseSize(v, o.garbage); }},
        {"--info-delay", true,
         [](Options &o, std::string_view v) { return ParseMilliseconds(v, o.infoDelay); }},
        {"--no-id", false, [](Options &o, std::string_view) { return o.noId = true; }},
        {"--short-capture", true,
         [](Options &o, std::string_view v) { return ParseSize(v, o.shortCapture.emplace()); }},
        {"--inject", true,
         [](Options &o, std::string_view v) { return ParseInject(v, o.splices.emplace_back()); }},
        {"--cut", true, [](Options &o, std::string_view v) { return ParseCut(v, o.splices.emplace_back()); }},
        {"--hangup-on", true,
         [](Options &o, std::string_view v) { return ParseHangupOn(v, o.hangupOn.emplace()); }},
    }};
    return flags;
}

} // namespace

ParsedOptions ParseOptions(const std::vector<std::string> &arguments)
{
    ParsedOptions parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // Ends parsing at once, so nothing after it is checked; an error in front of it still
        // wins.
        if (argument == "--help" || argument == "-h") {
            parsed.help = true;
            return parsed;
        }
        const Flag *flag = nullptr;
        for (const Flag &candidate : Flags()) {
            if (candidate.name == argument)
                flag = &candidate;
        }
        if (!flag) {
            parsed.error = "unknown argument: " + argument;
            return parsed;
        }
        std::string_view value;
        if (flag->takesValue) {
            if (i + 1 >= arguments.size()) {
                parsed.error = argument + " needs a value";
                return parsed;
            }
            // The next argument is taken whatever it looks like: "--log --silent" logs to a file
            // named "--silent".
            value = arguments[++i];
        }
        if (!flag->apply(parsed.options, value)) {
            parsed.error = "bad value for " + argument + ": " + std::string(value);
            return parsed;
        }
    }
    return parsed;
}

} // namespace sim
