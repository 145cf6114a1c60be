#include "LinkRecorder.h"
#include "RawPty.h"
#include "Simulator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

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

TEST_P(AnswerPieces, AreReadToThePrompt)
{
    RawPty pty;
    DeviceLink link;
    link.setPortName(pty.slavePath());
    link.setLogging(true);
    LinkRecorder rec(link);
    auto done = std::make_shared<bool>(false);
    link.Send(QStringLiteral("info"), [done] { *done = true; });
    ASSERT_EQ(pty.read(6), QByteArrayLiteral("info\r\n"));
    QByteArray whole;
    for (const QByteArray &piece : GetParam().pieces) {
        pty.write(piece);
        whole += piece;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(waitFor([done] { return *done; }));

    ASSERT_GE(rec.log.size(), 2);
    EXPECT_EQ(rec.log.first(), ">>info");
    QByteArray read;
    for (qsizetype i = 1; i < rec.log.size(); ++i) {
        EXPECT_NE(rec.log.at(i), "<<") << "the exchange ended by its prompt, not by silence";
        read += rec.log.at(i).mid(2).toLatin1();
    }
    EXPECT_EQ(read, whole);
    EXPECT_TRUE(rec.log.last().endsWith(QString::fromLatin1(GetParam().pieces.back())));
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

TEST(CommandChannel, PortThatCannotBeOpenedReportsOncePerCommand)
{
    DeviceLink link;
    link.setPortName(QStringLiteral("/nonexistent/rodedu-tty"));
    LinkRecorder rec(link);
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("attenuate auto")));
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("scanraw 0 300000000 300")));
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("pause")));
    const DeviceMessage expected{"Error sending command to Rodedu", "Error", MessageIcon::None};
    EXPECT_EQ(rec.messages, (std::vector<DeviceMessage>(3, expected)));
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(link.workerWork(), 0) << "a failed scan command expects no reply";
    EXPECT_EQ(rec.commands, (QStringList{">>attenuate auto", ">>scanraw 0 300000000 300", ">>pause"}));
}

TEST(CommandChannel, HungUpPortFailsTheCommandAndTheNextOneReopens)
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
    const DeviceMessage expected{"Error sending command to Rodedu", "Error", MessageIcon::None};
    ASSERT_FALSE(rec.messages.empty());
    for (const DeviceMessage &m : rec.messages)
        EXPECT_EQ(m, expected);
    EXPECT_FALSE(link.isOpen()) << "a failed command closes the port";

    // Once the analyzer is back behind the same path, a command opens it again and is answered.
    link.setLogging(true);
    ASSERT_TRUE(waitFor([&] {
        rec.messages.clear();
        rec.log.clear();
        return sendAndWait(link, QStringLiteral("pause")) && rec.messages.empty();
    }));
    EXPECT_TRUE(link.isOpen());
    EXPECT_TRUE(rec.log.join(QString()).contains("ch>"));
}

TEST(CommandChannel, DestroyingTheLinkStopsTheThreadPromptly)
{
    Simulator sim({"--silent"});
    auto link = std::make_unique<DeviceLink>();
    link->setPortName(sim.path());
    link->Send(QStringLiteral("scanraw 0 300000000 100000"));
    link->capture();
    ASSERT_TRUE(waitFor([&] { return link->workerWork() == 1; }));
    link.reset(); // must return, not hang in the scan or behind it
    SUCCEED();
}

} // namespace
} // namespace QV::test
