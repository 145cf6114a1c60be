#include "RawPty.h"

#include "device/SerialLine.h"
#include "device/SerialSession.h"
#include "device/SerialThread.h"

#include <gtest/gtest.h>

#include <chrono>

namespace QV::test {
namespace {

// A wait that reports silence early sends its caller round again at once: a scan waiting for its
// hand-over spun through the last millisecond of every wait.
TEST(SerialLineWait, ReportsSilenceOnlyAfterTheWholeWait)
{
    RawPty pty;
    SerialThread thread([](SerialThread &) { return nullptr; }); // never started: only its stop flag
    SerialLine line(thread, pty.slavePath(), {});
    ASSERT_TRUE(line.open());
    for (const int ms : {1, 2, 3, 7}) {
        SCOPED_TRACE(ms);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(line.waitForData(ms), SerialLine::Wait::Silence);
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(ms));
    }
}

TEST(SerialLineWait, ReportsBytesThatCameBeforeOrDuringTheWait)
{
    RawPty pty;
    SerialThread thread([](SerialThread &) { return nullptr; });
    SerialLine line(thread, pty.slavePath(), {});
    ASSERT_TRUE(line.open());
    pty.write(QByteArrayLiteral("ch>"));
    QByteArray got;
    while (got.size() < 3 && line.waitForData(10'000) == SerialLine::Wait::Data)
        got += line.readAll();
    EXPECT_EQ(got, QByteArrayLiteral("ch>"));
    EXPECT_EQ(line.waitForData(1), SerialLine::Wait::Silence) << "nothing new after the read";
}

// A paced scan asks the system to wake it only once the bytes up to its "}" can be there: fewer
// keep the wait going to its end, taken then all the same, and as many end it at once.
TEST(SerialLineWait, AWakeThresholdHoldsTheWaitAndTheHeldBytesAreStillTaken)
{
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "the threshold is the Linux line discipline's";
#endif
    RawPty pty;
    SerialThread thread([](SerialThread &) { return nullptr; });
    SerialLine line(thread, pty.slavePath(), {});
    ASSERT_TRUE(line.open());
    line.setWakeAfter(5);
    EXPECT_EQ(line.wakeAfter(), 5);
    pty.write(QByteArrayLiteral("x\x01\x02"));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(line.waitForData(40), SerialLine::Wait::Silence) << "three bytes of five";
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(40));
    ASSERT_TRUE(line.takeHeld());
    EXPECT_EQ(line.wakeAfter(), 1);
    EXPECT_EQ(line.readAll(), QByteArrayLiteral("x\x01\x02"));

    line.setWakeAfter(4);
    pty.write(QByteArrayLiteral("x\x03\x04}"));
    QByteArray got;
    while (got.size() < 4 && line.waitForData(10'000) == SerialLine::Wait::Data)
        got += line.readAll();
    EXPECT_EQ(got, QByteArrayLiteral("x\x03\x04}"));
    // The next job's answers wake it byte by byte again, also after the port was reopened.
    line.close();
    ASSERT_TRUE(line.open());
    EXPECT_EQ(line.wakeAfter(), 1);
    pty.write(QByteArrayLiteral("c"));
    EXPECT_EQ(line.waitForData(10'000), SerialLine::Wait::Data);
}

// A job finds the cable pulled when it writes its command: Qt reports a pty's hang-up there as a
// read error, and a run ended for good when that was taken for a command that could not be sent.
TEST(SerialLineWait, AHangUpIsALostLineWhereverTheNextJobMeetsIt)
{
    const struct {
        const char *name;
        bool dropInputFirst;
    } cases[] = {{"write at once", false}, {"input dropped first", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawPty pty;
        SerialThread thread([](SerialThread &) { return nullptr; });
        SerialLine line(thread, pty.slavePath(), {});
        ASSERT_TRUE(line.open());
        pty.hangUp();
        if (c.dropInputFirst)
            line.dropInput();
        EXPECT_FALSE(line.write(QByteArrayLiteral("attenuate auto\r\n")));
        EXPECT_TRUE(line.lost()) << line.failureText().toStdString();
    }
}

} // namespace
} // namespace QV::test
