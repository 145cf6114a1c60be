/*
 * Turns received bytes into queued command lines and answers each with a reply cut into timed
 * pieces. Receive fills the queue and NextReply drains it through Answer, which puts garbage in
 * front, echoes the line, runs the handler found in the command table and lastly applies the stall
 * and hang-up faults. The handlers share the device state, so an earlier rbw or attenuate can
 * shape a later scan, and capture draws the trace that the last scan left behind.
 */
#include "Analyzer.h"

#include "Screen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace sim {

namespace {

using namespace std::chrono_literals;

// Succeeds only when the whole text is one number: "12" passes, while "12k", "+12" and an empty
// text fail. "12k" still stores 12, so the value counts only after a true result.
template <typename T> bool ParseNumber(std::string_view text, T &value)
{
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Runs of blanks and tabs count as one gap, so no empty word comes out. The words are views into
// the line, which has to outlive them.
std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > i)
            words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// Garbage must never look like a scan item or a line end, nor complete a prompt.
bool IsGarbageByte(std::uint8_t byte)
{
    return byte != '{' && byte != '}' && byte != 'x' && byte != '\r' && byte != '\n' && byte != '>';
}

} // namespace

const Analyzer::Command Analyzer::kCommands[] = {
    {"info", &Analyzer::Info},          {"version", &Analyzer::Version},     {"pause", &Analyzer::Pause},
    {"resume", &Analyzer::Resume},      {"attenuate", &Analyzer::Attenuate}, {"rbw", &Analyzer::Rbw},
    {"v", &Analyzer::SelectOscillator}, {"o", &Analyzer::SetOscillator},     {"p", &Analyzer::SetRegister},
    {"scanraw", &Analyzer::ScanRaw},    {"capture", &Analyzer::Capture},
};

// The scene is built from options_, which must therefore be declared before it. An unknown scene
// name falls back to the default one. Noise and garbage draw from separate generators, so asking
// for garbage does not shift the noise sequence.
Analyzer::Analyzer(Options options)
    : options_(std::move(options)), scene_(Scene::Preset(options_.scene).value_or(*Scene::Preset("default"))),
      noise_(options_.seed), garbage_(options_.seed ^ 0xA5A5A5A5DEADBEEFull)
{
}

std::vector<std::string> Analyzer::Receive(std::span<const std::uint8_t> bytes)
{
    std::vector<std::string> lines;
    reader_.Feed(bytes, lines);
    // Copied into the queue, as the same lines also go back to the caller.
    pending_.insert(pending_.end(), lines.begin(), lines.end());
    return lines;
}

Reply Analyzer::NextReply()
{
    if (pending_.empty())
        return {};
    // Moved out before the pop, because Answer works on a view and needs the text to live until it
    // returns.
    const std::string line = std::move(pending_.front());
    pending_.pop_front();
    return Answer(line);
}

void Analyzer::ResetInput()
{
    reader_.Reset();
}

// The device state and the count of hang-up words seen so far are kept; the byte count and all
// unanswered lines are not.
void Analyzer::NewSession()
{
    sessionBytes_ = 0;
    reader_.Reset();
    pending_.clear();
}

Reply Analyzer::Answer(std::string_view line)
{
    Reply reply;
    // Leaves before the command is looked up, so a silent analyzer does not change its state
    // either.
    if (options_.silent)
        return reply;
    AppendGarbage(reply);
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) {
        Finish(reply, 0ns);
    } else {
        // The echo goes out at once, as the analyzer's shell echoes while it reads.
        reply.Append(line);
        reply.Append("\r\n");
        // Cut before the handler runs, so that a delay such as infoDelay holds back only what
        // follows the echo.
        reply.Cut(options_.chunk, 0ns);
        const Command *command = nullptr;
        for (const Command &candidate : kCommands) {
            if (candidate.name == words[0])
                command = &candidate;
        }
        if (command) {
            (this->*command->handle)(Arguments(words).subspan(1), reply);
        } else {
            reply.Append(words[0]);
            reply.Append("?\r\n");
            Finish(reply, 0ns);
        }
    }
    // Comes last because the faults measure the finished reply, with garbage, echo and prompt
    // included.
    ApplyFaults(reply, words.empty() ? std::string_view() : words[0]);
    return reply;
}

void Analyzer::AppendGarbage(Reply &reply)
{
    for (std::size_t i = 0; i < options_.garbage; ++i) {
        std::uint8_t byte = 0;
        do {
            // Draws again until the byte is allowed, so exactly options_.garbage bytes are added.
            byte = static_cast<std::uint8_t>(garbage_.Next() >> 56);
        } while (!IsGarbageByte(byte));
        reply.bytes.push_back(byte);
    }
}

void Analyzer::Finish(Reply &reply, std::chrono::nanoseconds at)
{
    reply.Append(kPrompt);
    reply.Cut(options_.chunk, at);
}

// The stall cut goes first, so the hang-up budget is charged only with bytes that remain in the
// reply. Both kinds of hang-up share hangupArmed_: once one has fired, the other is off too.
void Analyzer::ApplyFaults(Reply &reply, std::string_view word)
{
    if (options_.stallAfter)
        reply.Truncate(*options_.stallAfter);
    // The order of the tests matters: the counter goes up only while armed and only for a matching
    // word, so nth = 2 fires on the second such line.
    if (options_.hangupOn && hangupArmed_ && word == options_.hangupOn->word &&
        ++hangupWordSeen_ == options_.hangupOn->nth) {
        reply.Truncate(options_.hangupOn->bytes);
        reply.hangUp = true;
        hangupArmed_ = false;
    }
    if (options_.hangupAfter && hangupArmed_) {
        // The min keeps the unsigned subtraction from wrapping. With a budget of 100 and 80 bytes
        // already counted, 20 are left, so a 50-byte reply is cut to 20 and hangs up.
        const std::size_t left = *options_.hangupAfter - std::min(*options_.hangupAfter, sessionBytes_);
        if (reply.Size() >= left) {
            reply.Truncate(left);
            reply.hangUp = true;
            hangupArmed_ = false;
        }
    }
    sessionBytes_ += reply.Size();
}

void Analyzer::Info(Arguments, Reply &reply)
{
    const std::chrono::nanoseconds at = options_.infoDelay;
    reply.Append(options_.noId ? "Virtual spectrum analyzer\r\n" : "Rodedu virtual spectrum analyzer\r\n");
    reply.Append("HW: simulated, 0.1-350 MHz\r\n");
    reply.Append("Scene: ");
    reply.Append(options_.scene);
    reply.Append("\r\n");
    Finish(reply, at);
}

void Analyzer::Version(Arguments, Reply &reply)
{
    reply.Append("sim-1.0.0\r\n");
    Finish(reply, 0ns);
}

void Analyzer::Pause(Arguments, Reply &reply)
{
    state_.paused = true;
    Finish(reply, 0ns);
}

void Analyzer::Resume(Arguments, Reply &reply)
{
    state_.paused = false;
    Finish(reply, 0ns);
}

// A refused argument leaves the setting as it was and still gets the prompt. "nan" parses as a
// number but fails the range test.
void Analyzer::Attenuate(Arguments arguments, Reply &reply)
{
    double db = 0.0;
    if (arguments.size() == 1 && arguments[0] == "auto") {
        state_.attenuationDb.reset();
    } else if (arguments.size() == 1 && ParseNumber(arguments[0], db) && db >= 0.0 && db <= 31.0) {
        state_.attenuationDb = db;
    } else {
        reply.Append("usage: attenuate 0..31|auto\r\n");
    }
    Finish(reply, 0ns);
}

void Analyzer::Rbw(Arguments arguments, Reply &reply)
{
    double khz = 0.0;
    if (arguments.size() == 1 && arguments[0] == "auto") {
        state_.rbwKhz.reset();
    } else if (arguments.size() == 1 && ParseNumber(arguments[0], khz) && khz >= 1.0 && khz <= 1000.0) {
        // Kept in kHz as typed; DeviceState::RbwHz converts it.
        state_.rbwKhz = khz;
    } else {
        reply.Append("usage: rbw 1..1000|auto\r\n");
    }
    Finish(reply, 0ns);
}

void Analyzer::SelectOscillator(Arguments arguments, Reply &reply)
{
    int number = 0;
    // The range test protects SetOscillator, which uses the stored number as an array index
    // without checking it.
    if (arguments.size() == 1 && ParseNumber(arguments[0], number) && number >= 0 &&
        number < DeviceState::kOscillators) {
        state_.oscillator = number;
    } else {
        reply.Append("usage: v 0..5\r\n");
    }
    Finish(reply, 0ns);
}

void Analyzer::SetOscillator(Arguments arguments, Reply &reply)
{
    std::int64_t hz = 0;
    // Goes to whichever oscillator the last accepted "v" selected, or to number 0 before that.
    if (arguments.size() == 1 && ParseNumber(arguments[0], hz))
        state_.oscillatorHz[state_.oscillator] = hz;
    else
        reply.Append("usage: o HZ\r\n");
    Finish(reply, 0ns);
}

void Analyzer::SetRegister(Arguments arguments, Reply &reply)
{
    long reg = 0;
    long value = 0;
    if (arguments.size() == 2 && ParseNumber(arguments[0], reg) && ParseNumber(arguments[1], value))
        state_.registers[reg] = value;
    else
        reply.Append("usage: p REGISTER VALUE\r\n");
    Finish(reply, 0ns);
}

void Analyzer::ScanRaw(Arguments arguments, Reply &reply)
{
    std::int64_t start = 0;
    std::int64_t stop = 0;
    int points = 0;
    // Equal start and stop pass, which makes a zero-span scan. A refused scan leaves the earlier
    // sweep and trace untouched.
    if (arguments.size() != 3 || !ParseNumber(arguments[0], start) || !ParseNumber(arguments[1], stop) ||
        !ParseNumber(arguments[2], points) || points < 1 || points > kMaxPoints || stop < start ||
        std::abs(start) > kMaxAbsHz || std::abs(stop) > kMaxAbsHz) {
        reply.Append("usage: scanraw START STOP POINTS (Hz, Hz, 1..100000)\r\n");
        Finish(reply, 0ns);
        return;
    }
    // Must come before the levels and the noise floor are asked for, since both are given this
    // state and an automatic RBW follows the new point spacing.
    state_.SetSweep(start, stop, points);
    levels_.resize(points);
    scene_.Levels(state_, levels_);

    const double floorDb = scene_.NoiseFloorDb(state_);
    lastTrace_.resize(points);
    // The first reading starts one byte further on, behind the "{". Each reading takes three
    // bytes: "x", low byte, high byte.
    const std::size_t dataBegin = reply.Size() + 1;
    reply.bytes.reserve(dataBegin + 3 * static_cast<std::size_t>(points) + 1 + kPrompt.size());
    reply.bytes.push_back('{');
    for (int i = 0; i < points; ++i) {
        double db = levels_[i];
        if (options_.noiseDb > 0.0) {
            // Noise belongs to the floor: a strong carrier reads steady, the floor jitters.
            const double floorShare = std::pow(10.0, (floorDb - db) / 10.0);
            // The share is 1 at the floor and 0.01 at 20 dB above it, so a noiseDb of 1.5 scales
            // the random step by 1.5 there and by 0.015 here.
            db += options_.noiseDb * noise_.Gaussian() * floorShare;
        }
        const std::uint16_t raw = RawFromDb(db);
        // Stores the level converted back from the raw value, so the trace holds what was sent,
        // rounding included, and not the computed level.
        lastTrace_[i] = DbFromRaw(raw);
        reply.bytes.push_back('x');
        reply.bytes.push_back(static_cast<std::uint8_t>(raw & 0xFF));
        reply.bytes.push_back(static_cast<std::uint8_t>(raw >> 8));
    }
    reply.bytes.push_back('}');
    // Done before the cut, so the pieces are laid over the damaged bytes. The stored trace stays
    // undamaged.
    ApplySplices(reply, dataBegin, points);

    const double pps = options_.pointsPerSecond;
    const auto pointReady = [&](std::size_t offset) -> std::chrono::nanoseconds {
        if (pps <= 0.0 || offset < dataBegin)
            return 0ns;
        // The three bytes of a reading share one time: at 2000 points per second those of the
        // first are ready after 0.5 ms, those of the second after 1 ms. The cap keeps the "}" and
        // inserted bytes from waiting for points that do not exist.
        const double done = std::min<double>(points, (offset - dataBegin) / 3 + 1);
        return std::chrono::nanoseconds(static_cast<std::int64_t>(done / pps * 1e9));
    };
    reply.Cut(options_.chunk, pointReady);
    // Marked before the prompt is appended, so the mark sits on the end of the scan data. The
    // prompt's time is then counted from that same piece.
    reply.pieces.back().sweepEnd = true;
    const std::chrono::nanoseconds promptAt = reply.pieces.back().at + options_.promptDelay;
    reply.Append(kPrompt);
    reply.Cut(options_.chunk, promptAt);
}

void Analyzer::ApplySplices(Reply &reply, std::size_t dataBegin, int points) const
{
    std::vector<Options::Splice> splices = options_.splices;
    // From the back, so the offsets of the ones still to come stay where they were.
    std::stable_sort(splices.begin(), splices.end(), [](const Options::Splice &a, const Options::Splice &b) {
        return std::pair(a.at, a.offset) > std::pair(b.at, b.offset);
    });
    for (const Options::Splice &splice : splices) {
        // Reading 2 with offset 1 gives dataBegin + 7, the low byte of the third reading. Spots
        // past the end are pulled back to the end, where nothing is left to cut and the bytes are
        // appended.
        const std::size_t at =
            std::min(reply.bytes.size(),
                     dataBegin + 3 * std::min<std::size_t>(splice.at, static_cast<std::size_t>(points)) +
                         splice.offset);
        const std::size_t cut = std::min(splice.cut, reply.bytes.size() - at);
        const auto where = reply.bytes.begin() + static_cast<std::ptrdiff_t>(at);
        reply.bytes.erase(where, where + static_cast<std::ptrdiff_t>(cut));
        // The position is worked out afresh because the erase has invalidated the old iterator.
        reply.bytes.insert(reply.bytes.begin() + static_cast<std::ptrdiff_t>(at), splice.bytes.begin(),
                           splice.bytes.end());
    }
}

void Analyzer::Capture(Arguments, Reply &reply)
{
    const std::vector<std::uint16_t> pixels = Screen::Render(lastTrace_);
    Screen::AppendImage(pixels, reply.bytes);
    if (options_.shortCapture) {
        // Size minus image size is where the image begins, so only the image is shortened and the
        // echo stays whole. This path sends no prompt.
        reply.bytes.resize(reply.Size() - Screen::kImageBytes +
                           std::min(*options_.shortCapture, Screen::kImageBytes));
        reply.Cut(options_.chunk, 0ns);
        return;
    }
    Finish(reply, 0ns);
}

} // namespace sim
