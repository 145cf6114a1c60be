#include "LinkRecorder.h"
#include "RawPty.h"
#include "Simulator.h"

#include "device/CommandExchange.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace QV::test {
namespace {

struct WireCase {
    QString command;
    QByteArray wire;
};

TEST(CommandChannel, CommandLeavesAsAsciiThenCrLf)
{
    const WireCase cases[] = {
        {"pause", QByteArray::fromHex("7061757365 0D0A")},
        {"rbw 10", QByteArrayLiteral("rbw 10\r\n")},
        {QStringLiteral("o \u00e9\u20ac1"), QByteArrayLiteral("o ??1\r\n")}, // outside ASCII becomes "?"
    };
    RawPty pty;
    DeviceLink link;
    link.setPortName(pty.slavePath());
    LinkRecorder rec(link);
    for (const WireCase &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        auto done = std::make_shared<bool>(false);
        link.Send(c.command, [done] { *done = true; });
        EXPECT_EQ(pty.read(static_cast<int>(c.wire.size())).toHex(' '), c.wire.toHex(' '));
        pty.write(QByteArrayLiteral("ok\r\nch>"));
        ASSERT_TRUE(waitFor([done] { return *done; }));
    }
    EXPECT_TRUE(link.isOpen()) << "the first command opened the port";
    EXPECT_TRUE(rec.messages.empty());
    ASSERT_EQ(rec.commands.size(), 3);
    EXPECT_EQ(rec.commands.at(0), ">>pause");
    EXPECT_TRUE(rec.log.isEmpty()) << "no log-window lines while logging is off";
}

struct PiecesCase {
    const char *name;
    std::vector<QByteArray> pieces;
};

class AnswerPieces : public ::testing::TestWithParam<PiecesCase> {};

// One exchange of "info" answered in the case's pieces; the log lines after the command.
struct PiecesRun {
    QStringList log;
    QByteArray whole;
    bool endedBySilence = false;
};

PiecesRun AnswerInPieces(const std::vector<QByteArray> &pieces)
{
    RawPty pty;
    DeviceLink link;
    link.setPortName(pty.slavePath());
    link.setLogging(true);
    LinkRecorder rec(link);
    auto done = std::make_shared<bool>(false);
    link.Send(QStringLiteral("info"), [done] { *done = true; });
    PiecesRun run;
    if (pty.read(6) != QByteArrayLiteral("info\r\n"))
        return run;
    for (const QByteArray &piece : pieces) {
        pty.write(piece);
        run.whole += piece;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!waitFor([done] { return *done; }))
        return run;
    run.log = rec.log;
    for (qsizetype i = 1; i < run.log.size(); ++i)
        run.endedBySilence = run.endedBySilence || run.log.at(i) == QStringLiteral("<<");
    return run;
}

TEST_P(AnswerPieces, AreReadToThePrompt)
{
    // An answer's end is its prompt or 20 ms of silence; a test thread held off the processor for
    // longer than that by a busy machine makes a silence the code did not cause, so such a run is tried
    // again. A reader that really ends on silence does so every time.
    PiecesRun run;
    for (int attempt = 0; attempt < 5; ++attempt) {
        run = AnswerInPieces(GetParam().pieces);
        if (!run.endedBySilence)
            break;
    }

    ASSERT_GE(run.log.size(), 2);
    EXPECT_EQ(run.log.first(), ">>info");
    EXPECT_FALSE(run.endedBySilence) << "the exchange ended by its prompt, not by silence";
    QByteArray read;
    for (qsizetype i = 1; i < run.log.size(); ++i)
        read += run.log.at(i).mid(2).toLatin1();
    EXPECT_EQ(read, run.whole);
    EXPECT_TRUE(run.log.last().endsWith(QString::fromLatin1(GetParam().pieces.back())));
}

INSTANTIATE_TEST_SUITE_P(Cases, AnswerPieces,
                         ::testing::Values(PiecesCase{"threePieces", {"Rodedu\r\n", "HW: x\r\n", "ch>"}},
                                           PiecesCase{"promptSplitAfterC", {"info\r\nc", "h>"}},
                                           PiecesCase{"promptSplitAfterCh", {"info\r\nch", ">"}},
                                           PiecesCase{"promptInTheMiddle", {"a\r\nch> left over"}}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(CommandChannel, HighBytesInAnAnswerReadAsQuestionMarks)
{
    RawPty pty;
    DeviceLink link;
    link.setPortName(pty.slavePath());
    link.setLogging(true);
    LinkRecorder rec(link);
    auto done = std::make_shared<bool>(false);
    link.Send(QStringLiteral("v 1"), [done] { *done = true; });
    pty.read(5);
    pty.write(QByteArray("\xE9\x80z ch>"));
    ASSERT_TRUE(waitFor([done] { return *done; }));
    EXPECT_EQ(rec.log, (QStringList{">>v 1", "<<??z ch>"}));
}

TEST(CommandChannel, StaleInputIsDroppedBeforeTheCommand)
{
    RawPty pty;
    DeviceLink link;
    link.setPortName(pty.slavePath());
    LinkRecorder rec(link);
    auto first = std::make_shared<bool>(false);
    link.Send(QStringLiteral("pause"), [first] { *first = true; });
    pty.read(7);
    pty.write(QByteArrayLiteral("pause\r\nch>"));
    ASSERT_TRUE(waitFor([first] { return *first; }));

    // A prompt left over from an earlier reply sits in the port when the next command starts.
    pty.write(QByteArrayLiteral("stale\r\nch>"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    link.setLogging(true);
    auto second = std::make_shared<bool>(false);
    link.Send(QStringLiteral("resume"), [second] { *second = true; });
    EXPECT_EQ(pty.read(8), QByteArrayLiteral("resume\r\n"));
    pty.write(QByteArrayLiteral("resume\r\nch>"));
    ASSERT_TRUE(waitFor([second] { return *second; }));
    EXPECT_EQ(rec.log, (QStringList{">>resume", "<<resume\r\nch>"}));
}

TEST(CommandChannel, SilentAnalyzerEndsTheExchangeWithAnEmptyRead)
{
    Simulator sim({"--silent"});
    ASSERT_FALSE(sim.path().isEmpty());
    DeviceLink link;
    link.setPortName(sim.path());
    link.setLogging(true);
    LinkRecorder rec(link);
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("version")));
    EXPECT_EQ(rec.log, (QStringList{">>version", "<<"}));
    EXPECT_TRUE(rec.messages.empty()) << "silence is no failure";
    EXPECT_TRUE(link.isOpen());
}

const UserMessage kSendError{"Error", "Error sending command to Rodedu", MessageIcon::None};

TEST(CommandChannel, PortThatCannotBeOpenedReportsOncePerCommandOutsideAnIntent)
{
    DeviceLink link;
    link.setPortName(missingPort());
    LinkRecorder rec(link);
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("attenuate auto")));
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("pause")));
    EXPECT_EQ(rec.messages, (std::vector<UserMessage>(2, kSendError)));
    EXPECT_FALSE(link.isOpen());
}

TEST(CommandChannel, EachFailureTextIsShownOncePerIntent)
{
    DeviceLink link;
    link.setPortName(missingPort());
    LinkRecorder rec(link);
    // One press of "Single": four jobs, and a command posted later under the same press.
    const auto press = [&] {
        link.beginIntent();
        link.Send(QStringLiteral("attenuate auto"));
        link.Send(QStringLiteral("pause"));
        link.Send(QStringLiteral("rbw auto"));
        link.scan(0, 300'000'000, 300);
        return sendAndWait(link, QStringLiteral("version"));
    };
    ASSERT_TRUE(press());
    EXPECT_EQ(rec.messages, std::vector<UserMessage>{kSendError});
    EXPECT_EQ(rec.failures, std::vector<ScanFailure>{ScanFailure::NotSent}) << "the scan still reports";
    EXPECT_EQ(rec.commands.size(), 5) << "every job ran";

    ASSERT_TRUE(press());
    EXPECT_EQ(rec.messages, (std::vector<UserMessage>(2, kSendError)));
    EXPECT_EQ(rec.failures, (std::vector<ScanFailure>(2, ScanFailure::NotSent)));
    EXPECT_EQ(link.workerWork(), 0) << "a scan that was not sent expects no reply";
}

TEST(CommandChannel, HungUpPortIsReconnectedWithoutABox)
{
    QTemporaryDir dir;
    const QString linkPath = dir.filePath("rodedu");
    // The analyzer answers 12 bytes of "version" and then goes away for a while.
    Simulator sim({"--link", linkPath, "--hangup-after", "12", "--back-after", "300"});
    DeviceLink link;
    link.setPortName(linkPath);
    LinkRecorder rec(link);
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("version")));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let the hang-up happen
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("pause")));
    ASSERT_TRUE(waitFor([&] { return rec.reconnected == 1; }));
    EXPECT_EQ(rec.reconnectingNames, QStringList{linkPath});
    EXPECT_TRUE(link.isOpen());

    link.setLogging(true);
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("pause")));
    EXPECT_EQ(rec.log.value(0), ">>pause");
    EXPECT_TRUE(rec.log.value(1).startsWith("<<pause")) << rec.log.value(1).toStdString();
    EXPECT_TRUE(rec.messages.empty());
}

// An analyzer that sends text forever and never its prompt: the exchange gives up (after 4 MiB
// of a fast flood, after 5 s of a trickle that is never silent for 20 ms), keeps only a bounded
// part of the answer for the log, and the next command is served once the flood stops.
struct FloodCase {
    const char *name;
    int linesPerWrite;
    int pauseMs; // between writes
};

void PrintTo(const FloodCase &c, std::ostream *os)
{
    *os << c.name;
}

class AnswerWithoutPrompt : public ::testing::TestWithParam<FloodCase> {};

TEST_P(AnswerWithoutPrompt, FailsKeepsABoundedLogAndTheNextCommandIsServed)
{
    const FloodCase &c = GetParam();
    RawPty pty;
    DeviceLink link;
    link.setPortName(pty.slavePath());
    link.setLogging(true);
    LinkRecorder rec(link);
    // The link stops reading once it gives up; the analyzer must not block on a full line then.
    pty.setNonBlocking();
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        // A trickle held back 20 ms by a loaded machine would end the answer at that silence; as root
        // (CI) the writer runs at a real-time priority so it keeps its pace, elsewhere it tries anyway.
        sched_param priority{};
        priority.sched_priority = 1;
        (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
        const QByteArray text = QByteArray("flood text without a prompt\r\n").repeated(c.linesPerWrite);
        while (flooding) {
            pty.write(text);
            if (c.pauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
        }
    });
    // A loaded machine can hold the trickle back for 20 ms, and then the answer ends at that silence
    // as it should; such a try proves nothing, so several are allowed (a busy CI machine needs more
    // than a few).
    bool ended = false;
    for (int attempt = 0; attempt < 20 && rec.messages.empty(); ++attempt) {
        rec.log.clear();
        link.beginIntent();
        auto done = std::make_shared<bool>(false);
        link.Send(QStringLiteral("info"), [done] { *done = true; });
        ended = waitFor([done] { return *done; }, 60'000);
        if (!ended)
            break;
    }
    flooding = false;
    flood.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(rec.messages, std::vector<UserMessage>{kSendError});
    qsizetype kept = 0;
    for (const QString &line : rec.log)
        kept += line.size();
    EXPECT_LT(kept, 2 * CommandExchange::kLogKeepBytes);
    // A trickle slowed by a loaded or instrumented machine may not fill the kept part before the
    // answer's time limit ends it; whenever bytes were left out, the log says so.
    if (c.pauseMs == 0 || kept >= CommandExchange::kLogKeepBytes) {
        EXPECT_TRUE(rec.log.last().contains("not kept")) << rec.log.last().left(80).toStdString();
    }

    auto next = std::make_shared<bool>(false);
    rec.log.clear();
    link.Send(QStringLiteral("version"), [next] { *next = true; });
    ASSERT_TRUE(pty.readUntil(QByteArrayLiteral("version\r\n")));
    pty.write(QByteArrayLiteral("version\r\nch>"));
    ASSERT_TRUE(waitFor([next] { return *next; }));
    EXPECT_EQ(rec.log.value(0), ">>version");
    EXPECT_TRUE(rec.log.join(QString()).endsWith("ch>"));
    EXPECT_EQ(rec.messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnswerWithoutPrompt,
                         ::testing::Values(FloodCase{"fastFlood", 128, 0},
                                           FloodCase{"neverSilentTrickle", 1, 1}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(CommandChannel, DestroyingTheLinkStopsTheThreadPromptly)
{
    Simulator sim({"--silent"});
    auto link = std::make_unique<DeviceLink>();
    link->setPortName(sim.path());
    link->scan(0, 300'000'000, 100'000);
    link->capture();
    ASSERT_TRUE(waitFor([&] { return link->workerWork() == 1; }));
    link.reset(); // must return, not hang in the scan or behind it
    SUCCEED();
}

} // namespace
} // namespace QV::test
