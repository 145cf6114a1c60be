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

} // namespace
} // namespace QV::test
