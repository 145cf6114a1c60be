/*
 * Hands command lines to an in-process analyzer and inspects the bytes, piece boundaries and piece
 * times of its replies, with no serial line and no waiting. A typical test fills an Options,
 * constructs an analyzer from it and reads the answer through DecodeScan or Text. Settings stay in
 * the analyzer between calls, so the order of Answer calls within a test matters, while separate
 * tests share nothing. The first half covers levels, framing, commands and settings. The second
 * half covers captures, then switches on one fault option at a time and checks how far its effect
 * reaches, and ends by feeding LineReader directly.
 */
#include "Analyzer.h"
#include "ReplyDecoder.h"
#include "Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using simtest::DecodeScan;
using simtest::Text;

// Noise off lets a reading be compared for equality with the scene's own level. A rate of zero
// takes pacing out; ScanFraming checks a sweep time only for rates above zero.
sim::Options Exact()
{
    sim::Options options;
    options.noiseDb = 0.0;
    options.pointsPerSecond = 0.0;
    return options;
}

// There is no line end here because Answer takes a bare line; the echo in the reply is this text
// plus CR LF.
std::string ScanLine(std::int64_t start, std::int64_t stop, int points)
{
    return "scanraw " + std::to_string(start) + " " + std::to_string(stop) + " " + std::to_string(points);
}

// Every piece is non-empty, no longer than the chunk, in order, and together they cover the reply.
void ExpectWellCut(const sim::Reply &reply, std::size_t chunk)
{
    // ASSERT leaves only this helper, so the calling test still runs on after a failure here.
    ASSERT_FALSE(reply.pieces.empty());
    std::size_t begin = 0;
    for (const sim::Piece &piece : reply.pieces) {
        // Piece.end is an offset into the whole reply, just past the piece, so each piece starts
        // where the one before it ended.
        EXPECT_GT(piece.end, begin);
        EXPECT_LE(piece.end - begin, chunk);
        begin = piece.end;
    }
    EXPECT_EQ(begin, reply.Size());
    // Neighbouring pieces may share a time but may not go back in time, or a sender working
    // through them in order would be late for one already due.
    for (std::size_t i = 1; i < reply.pieces.size(); ++i)
        EXPECT_GE(reply.pieces[i].at, reply.pieces[i - 1].at);
}

struct ScanCase {
    const char *scene;
    std::int64_t start;
    std::int64_t stop;
    int points;
    // Lines sent before the scan, so the expected levels depend on settings as well as on the
    // scene.
    std::vector<std::string> setup;
};

class ScanLevels : public testing::TestWithParam<ScanCase> {};

// The expected levels come from the analyzer's own scene and state, so this proves the sampling
// grid and the encoding, not the levels themselves. CarrierLevels pins those to fixed numbers.
TEST_P(ScanLevels, ReadingsAreTheScenesLevelsAtTheProgramsPointSpacing)
{
    const ScanCase &c = GetParam();
    sim::Options options = Exact();
    options.scene = c.scene;
    sim::Analyzer analyzer(options);
    for (const std::string &line : c.setup)
        analyzer.Answer(line);

    const std::string line = ScanLine(c.start, c.stop, c.points);
    const auto scan = DecodeScan(analyzer.Answer(line).bytes);
    ASSERT_TRUE(scan.ok);
    EXPECT_EQ(scan.echo, line + "\r\n");
    EXPECT_EQ(scan.after, "ch> ");
    ASSERT_EQ(scan.raw.size(), static_cast<std::size_t>(c.points));

    // Copied after the scan, because with an automatic RBW the scan's span and point count decide
    // the filter that the expected levels must use.
    sim::DeviceState state = analyzer.State();
    for (int i = 0; i < c.points; ++i) {
        // Dividing by the number of points, not by one less, means the stop frequency of a real
        // span is not sampled: 0 to 300 MHz in 300 points ends at 299 MHz. The product comes
        // before the division so that rounding does not add up: for 200 MHz in 7 points, point 2
        // lies 57,142,857 Hz above the start, while doubling a rounded step would give 57,142,856.
        const std::int64_t hz = c.start + (c.stop - c.start) * i / c.points;
        // ASSERT stops at the first wrong point instead of printing up to 1000 failures.
        ASSERT_EQ(scan.raw[i], sim::RawFromDb(analyzer.GetScene().LevelDb(hz, state))) << "point " << i;
        // The kept trace holds the level as decoded from the raw value, so it carries the same
        // rounding as what the host receives.
        EXPECT_DOUBLE_EQ(analyzer.LastTrace()[i], sim::DbFromRaw(scan.raw[i]));
    }
}

// Besides plain spans, the cases take a negative start, a span that 7 points do not divide evenly,
// and a zero span where all 50 points read 144 MHz.
INSTANTIATE_TEST_SUITE_P(Scenes, ScanLevels,
                         testing::Values(ScanCase{"default", 0, 300'000'000, 300, {}},
                                         ScanCase{
                                             "default", 0, 300'000'000, 300, {"attenuate 10", "rbw 100"}},
                                         ScanCase{"twotone", 95'000'000, 105'000'000, 1000, {"rbw auto"}},
                                         ScanCase{"harmonics", -10'000'000, 190'000'000, 7, {"rbw 3"}},
                                         ScanCase{"default", 144'000'000, 144'000'000, 50, {}}));

// The levels a user should see: each carrier at its level less the attenuation, the floor by the RBW.
struct CarrierCase {
    const char *scene;
    std::int64_t hz;
    // The level before attenuation; the test subtracts the attenuation itself.
    double dbm;
    const char *attenuate;
};

class CarrierLevels : public testing::TestWithParam<CarrierCase> {};

TEST_P(CarrierLevels, PeakReadsTheCarrierLessTheAttenuation)
{
    const CarrierCase &c = GetParam();
    sim::Options options = Exact();
    options.scene = c.scene;
    sim::Analyzer analyzer(options);
    analyzer.Answer(std::string("attenuate ") + c.attenuate);
    // The word "auto" has no number for stod to read and is expected to take nothing off. With
    // "20", the -20 dBm carrier at 50 MHz must read -40.
    const double attenuation = std::string(c.attenuate) == "auto" ? 0.0 : std::stod(c.attenuate);
    // 200 points of 100 kHz around the carrier: the carrier sits on point 100.
    const auto scan = DecodeScan(analyzer.Answer(ScanLine(c.hz - 10'000'000, c.hz + 10'000'000, 200)).bytes);
    ASSERT_TRUE(scan.ok);
    EXPECT_NEAR(sim::DbFromRaw(scan.raw[100]), c.dbm - attenuation, 0.05);
    // The search covers points 95 to 105 only, because a stronger neighbour may lie in the span:
    // around 99 MHz in "twotone", the 100 MHz carrier sits on point 110 and would win a search of
    // the whole trace.
    EXPECT_EQ(std::max_element(scan.raw.begin() + 95, scan.raw.begin() + 106) - scan.raw.begin(), 100);
    // A smooth peak several points wide, not a single bin.
    EXPECT_GT(sim::DbFromRaw(scan.raw[99]), c.dbm - attenuation - 20.0);
    EXPECT_GT(sim::DbFromRaw(scan.raw[101]), c.dbm - attenuation - 20.0);
    EXPECT_LT(sim::DbFromRaw(scan.raw[60]), c.dbm - attenuation - 30.0) << "4 MHz away";
}

INSTANTIATE_TEST_SUITE_P(Scenes, CarrierLevels,
                         testing::Values(CarrierCase{"default", 30'000'000, -25.0, "auto"},
                                         CarrierCase{"default", 144'000'000, -30.0, "10"},
                                         CarrierCase{"twotone", 100'000'000, -10.0, "0"},
                                         CarrierCase{"twotone", 99'000'000, -62.0, "auto"},
                                         CarrierCase{"harmonics", 50'000'000, -20.0, "20"},
                                         CarrierCase{"harmonics", 150'000'000, -60.0, "auto"}));

struct FramingCase {
    int points;
    std::size_t chunk;
    double pointsPerSecond;
};

class ScanFraming : public testing::TestWithParam<FramingCase> {};

// Derives the exact reply size from the format, then checks where the pieces are cut and when each
// is due.
TEST_P(ScanFraming, BraceThreeBytesPerPointBraceThenPromptAsItsOwnLaterPiece)
{
    const FramingCase &c = GetParam();
    sim::Options options;
    options.chunk = c.chunk;
    options.pointsPerSecond = c.pointsPerSecond;
    sim::Analyzer analyzer(options);
    const std::string line = ScanLine(0, 300'000'000, c.points);
    const sim::Reply reply = analyzer.Answer(line);

    // The two extra bytes are the CR LF that ends the echo.
    const std::size_t echo = line.size() + 2;
    // Echo, opening brace, three bytes a point, closing brace and the four bytes of the prompt.
    // For one point the line has 21 characters, so the reply is 23 + 1 + 3 + 1 + 4 = 32 bytes.
    ASSERT_EQ(reply.Size(), echo + 1 + 3 * static_cast<std::size_t>(c.points) + 1 + 4);
    const auto scan = DecodeScan(reply.bytes);
    ASSERT_TRUE(scan.ok);
    EXPECT_EQ(scan.raw.size(), static_cast<std::size_t>(c.points));
    EXPECT_EQ(scan.after, "ch> ");
    ExpectWellCut(reply, c.chunk);

    const auto sweepEnd = std::find_if(reply.pieces.begin(), reply.pieces.end(),
                                       [](const sim::Piece &p) { return p.sweepEnd; });
    // The checks below dereference this iterator, so the test must stop if no piece is marked.
    ASSERT_NE(sweepEnd, reply.pieces.end());
    EXPECT_EQ(reply.bytes[sweepEnd->end - 1], '}');
    EXPECT_EQ(reply.Size() - sweepEnd->end, 4u) << "the prompt comes in pieces of its own";
    // A chunk of one byte splits the prompt into four pieces, and all of them are due at the same
    // moment, one prompt delay after the sweep's end.
    for (auto prompt = sweepEnd + 1; prompt != reply.pieces.end(); ++prompt)
        EXPECT_EQ(prompt->at, sweepEnd->at + options.promptDelay);
    if (c.pointsPerSecond > 0.0) {
        // The closing brace is due when the last point would have been measured: 300 points at
        // 2000 a second make 150 ms.
        const auto sweepTime = std::chrono::duration<double>(c.points / c.pointsPerSecond);
        EXPECT_EQ(sweepEnd->at, std::chrono::duration_cast<std::chrono::nanoseconds>(sweepTime));
        EXPECT_EQ(reply.pieces.front().at, 0ns) << "the echo goes out at once";
    }
}

// One point and 100,000 points are the ends of the accepted range, and a chunk of one byte forces
// a cut at every possible place.
INSTANTIATE_TEST_SUITE_P(Sizes, ScanFraming,
                         testing::Values(FramingCase{1, 64, 0.0}, FramingCase{1, 1, 2000.0},
                                         FramingCase{100'000, 64, 0.0}, FramingCase{300, 64, 2000.0},
                                         FramingCase{100'000, 4096, 100'000.0}));

TEST(Analyzer, RefusesScanArgumentsItCannotServe)
{
    // In order: no point count, zero points, one more than the limit, stop below start, words for
    // numbers, an argument too many, and a stop frequency out of range. Equal start and stop are
    // not among them, since ScanLevels expects that scan to work.
    for (const char *line : {"scanraw 0 100", "scanraw 0 100 0", "scanraw 0 100 100001", "scanraw 100 0 10",
                             "scanraw a b c", "scanraw 0 100 10 5", "scanraw 0 999999999999999 10"}) {
        sim::Analyzer analyzer(Exact());
        const std::string text = Text(analyzer.Answer(line));
        // A brace in the refusal could be taken for the start of scan data.
        EXPECT_EQ(text.find('{'), std::string::npos) << line;
        EXPECT_TRUE(text.starts_with(std::string(line) + "\r\nusage: scanraw")) << line;
        EXPECT_TRUE(text.ends_with("ch> ")) << line;
    }
}

TEST(Analyzer, NoiseIsRepeatableForASeedAndLeavesStrongCarriersSteady)
{
    // Each call builds its own analyzer, so equal seeds start the noise from the same point. Two
    // sweeps of one analyzer would not test that.
    auto sweep = [](std::uint64_t seed) {
        sim::Options options;
        options.seed = seed;
        sim::Analyzer analyzer(options);
        return DecodeScan(analyzer.Answer(ScanLine(20'000'000, 40'000'000, 200)).bytes).raw;
    };
    const auto first = sweep(7);
    EXPECT_EQ(first, sweep(7));
    EXPECT_NE(first, sweep(8));
    sim::Analyzer exact(Exact());
    // The noise-free reference. Steps of 100 kHz from 20 MHz put the 30 MHz carrier on point 100
    // and leave point 0 on the floor.
    const auto clean = DecodeScan(exact.Answer(ScanLine(20'000'000, 40'000'000, 200)).bytes).raw;
    EXPECT_NE(first[0], clean[0]) << "the floor jitters";
    EXPECT_NEAR(sim::DbFromRaw(first[100]), sim::DbFromRaw(clean[100]), 0.05) << "a -25 dBm carrier does not";
}

struct AnswerCase {
    const char *line;
    const char *reply;
};

class Answers : public testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, EchoThenAnswerThenPrompt)
{
    sim::Analyzer analyzer(Exact());
    EXPECT_EQ(Text(analyzer.Answer(GetParam().line)), GetParam().reply);
}

// An empty line gets a bare prompt without an echo, an accepted setting gets nothing between echo
// and prompt, and an unknown command is named back without its arguments.
INSTANTIATE_TEST_SUITE_P(
    Commands, Answers,
    testing::Values(AnswerCase{"", "ch> "}, AnswerCase{"pause", "pause\r\nch> "},
                    AnswerCase{"resume", "resume\r\nch> "},
                    AnswerCase{"attenuate auto", "attenuate auto\r\nch> "},
                    AnswerCase{"rbw 10", "rbw 10\r\nch> "}, AnswerCase{"v 2", "v 2\r\nch> "},
                    AnswerCase{"o -1500", "o -1500\r\nch> "}, AnswerCase{"p 0 3", "p 0 3\r\nch> "},
                    AnswerCase{"bogus 1", "bogus 1\r\nbogus?\r\nch> "},
                    AnswerCase{"attenuate loud", "attenuate loud\r\nusage: attenuate 0..31|auto\r\nch> "}));

TEST(Analyzer, KeepsTheSettingsItIsGiven)
{
    sim::Analyzer analyzer(Exact());
    // The "o" value lands in the entry chosen by the "v" line before it, so those two must keep
    // their order.
    for (const char *line : {"attenuate 12", "rbw 30", "pause", "v 3", "o 433920000", "p 1 7"})
        analyzer.Answer(line);
    const sim::DeviceState &state = analyzer.State();
    EXPECT_EQ(state.AttenuationDb(), 12.0);
    // The command takes kHz and the state answers in Hz.
    EXPECT_EQ(state.RbwHz(), 30'000.0);
    EXPECT_TRUE(state.paused);
    EXPECT_EQ(state.oscillatorHz[3], 433'920'000);
    EXPECT_EQ(state.registers.at(1), 7);
    analyzer.Answer("rbw auto");
    analyzer.Answer("resume");
    analyzer.Answer(ScanLine(0, 300'000'000, 300));
    // 300 MHz over 300 points would ask for 1 MHz, which is above the widest filter, so 600 kHz
    // remains.
    EXPECT_EQ(analyzer.State().RbwHz(), 600'000.0) << "auto follows span / points, clamped";
    EXPECT_FALSE(analyzer.State().paused);
}

TEST(Analyzer, InfoIdentifiesTheAnalyzerUnlessToldNot)
{
    sim::Options options = Exact();
    sim::Analyzer plain(options);
    const std::string text = Text(plain.Answer("info"));
    EXPECT_TRUE(text.starts_with("info\r\n"));
    EXPECT_NE(text.find("Rodedu"), std::string::npos);
    EXPECT_TRUE(text.ends_with("ch> "));

    options.noId = true;
    // The test reads the times attached to the pieces and does not wait for them.
    options.infoDelay = 300ms;
    sim::Analyzer anonymous(options);
    const sim::Reply reply = anonymous.Answer("info");
    EXPECT_EQ(Text(reply).find("Rodedu"), std::string::npos);
    EXPECT_TRUE(Text(reply).ends_with("ch> "));
    EXPECT_EQ(reply.pieces.front().at, 0ns) << "the echo is not delayed";
    EXPECT_EQ(reply.pieces.back().at, 300ms);
}

TEST(Analyzer, CaptureSendsTheScreenOfTheLastTrace)
{
    sim::Analyzer analyzer(Exact());
    // Cuts off the 9 bytes of the echo and the 4 of the prompt, leaving the image alone.
    const auto imageOf = [](const sim::Reply &reply) {
        const std::string text = Text(reply);
        EXPECT_TRUE(text.starts_with("capture\r\n"));
        EXPECT_TRUE(text.ends_with("ch> "));
        return std::vector<std::uint8_t>(reply.bytes.begin() + 9, reply.bytes.end() - 4);
    };
    // Taken before any scan, so the comparison below fails if the image ignores the trace.
    const auto before = imageOf(analyzer.Answer("capture"));
    analyzer.Answer(ScanLine(0, 300'000'000, 300));
    const auto after = imageOf(analyzer.Answer("capture"));
    ASSERT_EQ(after.size(), sim::Screen::kImageBytes);
    EXPECT_NE(before, after) << "the trace is drawn";

    // Built with the same renderer from the kept trace, so this checks that the right trace is
    // sent whole, not how the picture looks.
    std::vector<std::uint8_t> expected;
    sim::Screen::AppendImage(sim::Screen::Render(analyzer.LastTrace()), expected);
    EXPECT_EQ(after, expected);
}

TEST(Analyzer, ShortCaptureStopsAfterItsBytes)
{
    sim::Options options = Exact();
    options.shortCapture = 1000;
    sim::Analyzer analyzer(options);
    const sim::Reply reply = analyzer.Answer("capture");
    // The limit counts image bytes only; the 9 bytes of echo come on top.
    EXPECT_EQ(reply.Size(), 9u + 1000u);
    EXPECT_EQ(Text(reply).find("ch>"), std::string::npos);
    EXPECT_TRUE(Text(analyzer.Answer("info")).ends_with("ch> ")) << "other answers stay whole";
}

TEST(Analyzer, StallCutsOneReplyOnly)
{
    sim::Options options = Exact();
    options.stallAfter = 100;
    options.chunk = 64;
    sim::Analyzer analyzer(options);
    const sim::Reply stalled = analyzer.Answer(ScanLine(0, 300'000'000, 300));
    // This limit counts the echo too: 25 bytes of echo leave 75 for the scan, which is the brace,
    // 24 whole points and two bytes of the next.
    EXPECT_EQ(stalled.Size(), 100u);
    ExpectWellCut(stalled, 64);
    // The closing brace was cut off, so no piece may announce the end of a sweep.
    EXPECT_TRUE(std::none_of(stalled.pieces.begin(), stalled.pieces.end(),
                             [](const sim::Piece &p) { return p.sweepEnd; }));
    EXPECT_FALSE(stalled.hangUp);
    // A reply shorter than the limit is not touched.
    EXPECT_EQ(Text(analyzer.Answer("pause")), "pause\r\nch> ");
}

TEST(Analyzer, HangUpFiresOnceWhenTheSessionsBytesReachTheLimit)
{
    sim::Options options = Exact();
    options.hangupAfter = 30;
    sim::Analyzer analyzer(options);
    const sim::Reply first = analyzer.Answer("pause"); // 11 bytes
    EXPECT_FALSE(first.hangUp);
    const sim::Reply second = analyzer.Answer("info");
    EXPECT_TRUE(second.hangUp);
    // The limit counts across replies: 11 bytes went out with the first answer, so 19 of the 30
    // are left for this one.
    EXPECT_EQ(second.Size(), 19u);
    ExpectWellCut(second, options.chunk);

    analyzer.NewSession();
    // Each whole answer is at least the 19 bytes seen above, so three of them pass 30 again and a
    // limit that fired twice would show.
    for (int i = 0; i < 3; ++i) {
        const sim::Reply later = analyzer.Answer("info");
        EXPECT_FALSE(later.hangUp);
        EXPECT_TRUE(Text(later).ends_with("ch> "));
    }
}

TEST(Analyzer, GarbageComesBeforeTheEchoAndNeverLooksLikeAScanItem)
{
    sim::Options options = Exact();
    options.garbage = 500;
    sim::Analyzer noisy(options);
    sim::Analyzer clean(Exact());
    const std::string line = ScanLine(0, 300'000'000, 30);
    const sim::Reply reply = noisy.Answer(line);
    // Both analyzers run without noise, so past the garbage the two replies must agree byte for
    // byte.
    const sim::Reply expected = clean.Answer(line);
    ASSERT_EQ(reply.Size(), expected.Size() + 500);
    EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(), reply.bytes.begin() + 500));
    // Braces and 'x' could pass for parts of a scan, and CR or LF for the end of a line.
    EXPECT_TRUE(std::none_of(reply.bytes.begin(), reply.bytes.begin() + 500, [](std::uint8_t b) {
        return b == '{' || b == '}' || b == 'x' || b == '\r' || b == '\n';
    }));
    // 500 bytes of garbage and the 4 of the prompt.
    EXPECT_EQ(Text(noisy.Answer("")).size(), 504u) << "also before a bare prompt";
}

TEST(Analyzer, SilentReadsButNeverAnswers)
{
    sim::Options options = Exact();
    options.silent = true;
    sim::Analyzer analyzer(options);
    const std::string input = "info\r\nscanraw 0 300000000 300\r\n";
    const auto lines =
        analyzer.Receive(std::span(reinterpret_cast<const std::uint8_t *>(input.data()), input.size()));
    // The lines are still reported as received, so a log shows them even though nothing is
    // answered.
    EXPECT_EQ(lines, (std::vector<std::string>{"info", "scanraw 0 300000000 300"}));
    // NextReply has to take its line off the queue even when the reply is empty, or this loop
    // would not end.
    while (analyzer.HasPendingLine())
        EXPECT_EQ(analyzer.NextReply().Size(), 0u);
}

struct LineCase {
    // Each entry is one Feed call, so the boundaries between entries are the splits under test.
    std::vector<std::string> feeds;
    std::vector<std::string> lines;
};

class LineEnds : public testing::TestWithParam<LineCase> {};

TEST_P(LineEnds, CrLfOrCrLfEndALineWhereverTheBytesAreSplit)
{
    // One reader serves all the feeds, because it must remember an unfinished line and whether the
    // last byte was a CR.
    sim::LineReader reader;
    std::vector<std::string> lines;
    for (const std::string &feed : GetParam().feeds)
        reader.Feed(std::span(reinterpret_cast<const std::uint8_t *>(feed.data()), feed.size()), lines);
    EXPECT_EQ(lines, GetParam().lines);
}

// A CR ends the line at once, and an LF right after it belongs to the same end even when it comes
// with the next feed; otherwise "info\r" followed by "\npause\r\n" would give an empty line in
// between. Two equal ends in a row do give an empty line, and text without an end gives none.
INSTANTIATE_TEST_SUITE_P(Splits, LineEnds,
                         testing::Values(LineCase{{"info\r\n"}, {"info"}}, LineCase{{"info\n"}, {"info"}},
                                         LineCase{{"info\r"}, {"info"}},
                                         LineCase{{"info\r", "\npause\r\n"}, {"info", "pause"}},
                                         LineCase{{"in", "fo\r\nres", "ume\n"}, {"info", "resume"}},
                                         LineCase{{"\r\n\r\n"}, {"", ""}}, LineCase{{"\n\n"}, {"", ""}},
                                         LineCase{{"\r\r"}, {"", ""}}, LineCase{{"half"}, {}}));

TEST(LineReader, CutsOverlongLinesInsteadOfGrowingWithoutBound)
{
    sim::LineReader reader;
    std::vector<std::string> lines;
    const std::string flood(100'000, 'a');
    reader.Feed(std::span(reinterpret_cast<const std::uint8_t *>(flood.data()), flood.size()), lines);
    const std::string end = "\r\ninfo\r\n";
    // The line end closes the cut line, and the command after it must come through untouched.
    reader.Feed(std::span(reinterpret_cast<const std::uint8_t *>(end.data()), end.size()), lines);
    // The excess is dropped, not handed out as further lines, which would reach the analyzer as
    // commands.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), sim::LineReader::kMaxLine);
    EXPECT_EQ(lines[1], "info");
}

} // namespace
