/*
 * Sends byte streams along the path a device reply takes, from a ByteTable through a ScanRing into
 * a ScanDecoder, and compares the events and log lines that come out. "{" starts a sweep, "}" ends
 * it, and "x" introduces a reading of two value bytes, low byte first; other bytes are text for
 * the log. Small streams pin each rule first. Longer replies, sound and damaged, are then cut at
 * every offset, because the decoder has to carry its state from one read to the next.
 */
#include "device/ScanDecoder.h"
#include "ByteTable.h"
#include "FlawedReplies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace QV::test {
namespace {

using Kind = ScanEvent::Kind;

} // namespace
} // namespace QV::test

namespace QV {
// Has to be in namespace QV, where GoogleTest finds it through the type of its argument. The names
// are indexed by the kind's number, so they must keep the order of the enum.
void PrintTo(const ScanEvent &e, std::ostream *os)
{
    const char *names[] = {"start", "level", "end"};
    *os << names[static_cast<int>(e.kind)] << "(" << e.level << ")";
}
} // namespace QV

namespace QV::test {
namespace {

ScanEvent start()
{
    return {Kind::SweepStart, 0.0};
}
ScanEvent end()
{
    return {Kind::SweepEnd, 0.0};
}
ScanEvent lvl(double dB)
{
    return {Kind::Level, dB};
}

// Everything that came out over all pieces together, so a split stream can be compared directly
// with a whole one.
struct Decoded {
    ScanBatch events;
    QStringList log;
};

// Feeds the pieces one after the other, decoding after each, as the serial thread does per read.
Decoded decodePieces(const std::vector<std::vector<std::uint8_t>> &pieces, ScanDecoder *keep = nullptr)
{
    auto ring = std::make_unique<ScanRing>();
    ScanDecoder local;
    // A caller passes its own decoder to set the scale beforehand or to ask about the prompt
    // afterwards; otherwise each call starts with a fresh one.
    ScanDecoder &decoder = keep ? *keep : local;
    ByteTable source;
    Decoded out;
    LogLines log;
    for (const auto &piece : pieces) {
        source.append(piece);
        // Runs until the source is empty, since one fill takes no more than the ring has room for.
        // Ring and decoder outlive the piece, so a reading cut in two is completed by the next
        // piece.
        while (source.bytesAvailable() > 0) {
            ring->Buffer_Fill(source);
            decoder.decode(*ring, out.events, &log);
        }
    }
    out.log = log.toStringList();
    return out;
}

struct ItemCase {
    const char *name;
    std::vector<std::uint8_t> stream;
    ScanBatch events;
    QStringList log;
};

class ScanDecoderItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ScanDecoderItems, DecodesEventsAndLogLines)
{
    const ItemCase &c = GetParam();
    const Decoded d = decodePieces({c.stream});
    EXPECT_EQ(d.events, c.events);
    EXPECT_EQ(d.log, c.log);
}

// The raw value is low byte + 256 * high byte, and the level is raw / 32 - 128: the bytes 00 10
// give 4096, so 128 - 128 = 0 dB. Nothing is clipped, and even 65535 gives a level. The two bytes
// after an "x" are always values, so 7D 7B is the reading 31613 and no sweep mark. In the log a
// line end that closes a text shows as "_", and the LF after a CR adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanDecoderItems,
    ::testing::Values(
        ItemCase{"startReadingEnd",
                 {0x7B, 0x78, 0x00, 0x10, 0x7D},
                 {start(), lvl(0.0), end()},
                 {"<<{", "<<x4096 ", "<<}"}},
        ItemCase{"rawZeroAndHalfScale",
                 {'x', 0x00, 0x00, 'x', 0x00, 0x08},
                 {lvl(-128.0), lvl(-64.0)},
                 {"<<x0 ", "<<x2048 "}},
        ItemCase{"noClipping", {'x', 0xFF, 0xFF}, {lvl(65535 / 32.0 - 128.0)}, {"<<x65535 "}},
        ItemCase{"markerBytesAsValues",
                 {'x', 0x7D, 0x7B, 'x', 0x0A, 0x78, 'x', 0x78, 0x0D},
                 {lvl((0x7D + 256 * 0x7B) / 32.0 - 128.0), lvl((0x0A + 256 * 0x78) / 32.0 - 128.0),
                  lvl((0x78 + 256 * 0x0D) / 32.0 - 128.0)},
                 {"<<x31613 ", "<<x30730 ", "<<x3448 "}},
        ItemCase{"textCutBeforeX",
                 bytes("abx\x01\x02"
                       "cd\n"),
                 {lvl((1 + 256 * 2) / 32.0 - 128.0)},
                 {"<<ab", "<<x513 ", "<<cd_"}},
        ItemCase{
            "controlAndHighBytesShownAsUnderscore", {'a', 0x80, 0x01, 0xFF, 'b', 0x0D}, {}, {"<<a___b_"}},
        ItemCase{"echoLineThenLineFeedSkipped",
                 bytes("scanraw 0 300000000 300\r\n"),
                 {},
                 {"<<scanraw 0 300000000 300_"}},
        ItemCase{"lineEndsAloneAreIgnored", bytes("\r\n\n\r"), {}, {}},
        ItemCase{"promptAfterEnd", bytes("}ch>"), {end()}, {"<<}", "<<ch>"}},
        // A stray byte right before a sweep mark must not swallow the mark into its text line.
        ItemCase{
            "sweepMarksEndATextLine", bytes("\xE3{ok}"), {start(), end()}, {"<<_", "<<{", "<<ok", "<<}"}}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(ScanDecoder, LogsNothingWhenLoggingIsOff)
{
    auto ring = std::make_unique<ScanRing>();
    std::vector<std::uint8_t> stream = bytes("echo\r\n{x");
    // The value bytes are added as numbers because the zero byte would end the string literal.
    stream.insert(stream.end(), {0x00, 0x10, '}', 'c', 'h', '>'});
    ByteTable source(stream);
    ring->Buffer_Fill(source);
    ScanDecoder decoder;
    ScanBatch events;
    // The null log must change only the logging; the events are the same as with one.
    decoder.decode(*ring, events, nullptr);
    EXPECT_EQ(events, (ScanBatch{start(), lvl(0.0), end()}));
}

TEST(ScanDecoder, ScaleFollowsPerDbAndZeroDb)
{
    ScanDecoder decoder;
    // The scale has to be set before decoding. The bytes 00 01 are raw 256, so the level is 256 /
    // 16 - 100 = -84.
    decoder.setScale(16.0, -100.0);
    const Decoded d = decodePieces({{'x', 0x00, 0x01}}, &decoder);
    EXPECT_EQ(d.events, (ScanBatch{lvl(256 / 16.0 - 100.0)}));
}

// A recorded reply: the echo, "{", readings whose value bytes include every marker byte, "}" and
// the prompt.
std::vector<std::uint8_t> recordedReply()
{
    std::vector<std::uint8_t> r = bytes("scanraw 0 300000000 300\r\n{");
    const std::uint8_t awkward[] = {0x7B, 0x7D, 0x78, 0x0A, 0x0D, 0x00, 0xFF, 0x80};
    for (int i = 0; i < 300; ++i) {
        r.push_back('x');
        r.push_back(awkward[i % 8]);
        // Every seventh reading takes its high byte from the table too: reading 0 is 7B 7B,
        // reading 7 is 80 7D. The others run from 0x0A to 0x1D, which also takes in CR.
        r.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? awkward[(i / 7) % 8] : 0x0A + i % 20));
    }
    const auto tail = bytes("}ch> ");
    r.insert(r.end(), tail.begin(), tail.end());
    return r;
}

// An "x" in the stream begins a reading, so a log line that starts with "<<x" is a reading and not
// text.
bool isMarkLine(const QString &line)
{
    return line == "<<{" || line == "<<}" || line.startsWith("<<x");
}

// These lines must match one for one however the stream is cut, unlike text lines, which may be
// logged in parts.
QStringList markLines(const QStringList &log)
{
    QStringList out;
    for (const QString &l : log)
        if (isMarkLine(l))
            out.append(l);
    return out;
}

// Text lines in order, with the marks as separators, so a line cut where the ring ran dry still
// compares equal to the whole line. A CR that starts a piece is a line end of its own rather than
// the "_" closing a line, so the closing "_" is left out.
QString textRuns(const QStringList &log)
{
    QString out;
    for (const QString &l : log) {
        if (isMarkLine(l)) {
            out += QStringLiteral("|");
            continue;
        }
        // Drops the "<<" and joins neighbouring parts without a gap: "<<scan" and "<<raw 0_" give
        // "scanraw 0", the same as the uncut line.
        QString text = l.mid(2);
        if (text.endsWith(u'_'))
            text.chop(1);
        out += text;
    }
    return out;
}

TEST(ScanDecoder, RecordedReplySplitAtEveryOffsetDecodesTheSame)
{
    const std::vector<std::uint8_t> reply = recordedReply();
    ScanDecoder wholeDecoder;
    const Decoded whole = decodePieces({reply}, &wholeDecoder);
    // 300 readings plus the start and the end of the sweep.
    ASSERT_EQ(whole.events.size(), 302u);
    ASSERT_TRUE(wholeDecoder.promptAfterSweepEnd());

    // Starts at 1 and stops before the size, so neither piece is empty. The cut falls once between
    // any two neighbouring bytes, also inside a reading, between CR and LF, and within the prompt.
    for (std::size_t cut = 1; cut < reply.size(); ++cut) {
        SCOPED_TRACE(cut);
        ScanDecoder decoder;
        const Decoded split = decodePieces(
            {std::vector<std::uint8_t>(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(cut)),
             std::vector<std::uint8_t>(reply.begin() + static_cast<std::ptrdiff_t>(cut), reply.end())},
            &decoder);
        ASSERT_EQ(split.events, whole.events);
        ASSERT_EQ(markLines(split.log), markLines(whole.log));
        ASSERT_EQ(textRuns(split.log), textRuns(whole.log));
        ASSERT_TRUE(decoder.promptAfterSweepEnd()) << "the prompt is recognised however it was cut";
    }
}

TEST(ScanDecoder, ReplyFedOneByteAtATimeDecodesTheSame)
{
    const std::vector<std::uint8_t> reply = recordedReply();
    const Decoded whole = decodePieces({reply});
    // Here each reading is spread over three decode calls, which a single cut cannot do.
    std::vector<std::vector<std::uint8_t>> single;
    for (std::uint8_t b : reply)
        single.push_back({b});
    const Decoded bytewise = decodePieces(single);
    EXPECT_EQ(bytewise.events, whole.events);
    EXPECT_EQ(markLines(bytewise.log), markLines(whole.log));
    EXPECT_EQ(textRuns(bytewise.log), textRuns(whole.log));
}

// However a reply is damaged, it ends as exactly one sweep, at the latest at its prompt, and its
// decoding does not depend on where the reads were cut.
class FlawedReply : public ::testing::TestWithParam<FlawCase> {};

TEST_P(FlawedReply, EndsAsOneSweepAtItsPromptWhereverTheReadsAreCut)
{
    constexpr int kPoints = 30;
    std::vector<std::uint8_t> sound = bytes("scanraw 0 300000000 30\r\n{");
    const std::size_t dataBegin = sound.size();
    // The value bytes run from 20 07 to 3D 07, so no reading holds a marker byte; any misplaced
    // mark comes from the flaw.
    for (int i = 0; i < kPoints; ++i)
        sound.insert(sound.end(), {'x', static_cast<std::uint8_t>(0x20 + i), 0x07});
    const auto tail = bytes("}ch> ");
    sound.insert(sound.end(), tail.begin(), tail.end());
    const std::vector<std::uint8_t> reply = GetParam().applyTo(sound, dataBegin, kPoints);

    ScanDecoder wholeDecoder;
    const Decoded whole = decodePieces({reply}, &wholeDecoder);
    // An inserted "}" leaves the reply with two of them, and yet only one end may come out. Where
    // the flaw removes the only "}", the end has to come from the prompt.
    const auto ends = std::count(whole.events.begin(), whole.events.end(), end());
    EXPECT_EQ(ends, 1);
    ASSERT_FALSE(whole.events.empty());
    EXPECT_EQ(whole.events.back(), end()) << "nothing of the reply follows its sweep end";
    EXPECT_TRUE(wholeDecoder.promptAfterSweepEnd()) << "the scan would wait for a prompt that came";

    // Only events and prompt are compared for the cuts, not the log.
    for (std::size_t cut = 1; cut < reply.size(); ++cut) {
        SCOPED_TRACE(cut);
        ScanDecoder decoder;
        const Decoded split = decodePieces(
            {std::vector<std::uint8_t>(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(cut)),
             std::vector<std::uint8_t>(reply.begin() + static_cast<std::ptrdiff_t>(cut), reply.end())},
            &decoder);
        ASSERT_EQ(split.events, whole.events);
        ASSERT_TRUE(decoder.promptAfterSweepEnd());
    }
}

// The names combine flaw and place, as in "earlyEndAtStart", and must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Flaws, FlawedReply, ::testing::ValuesIn(AllFlawCases()),
                         [](const auto &param) { return param.param.name(); });

} // namespace
} // namespace QV::test
