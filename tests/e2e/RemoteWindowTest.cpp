#include "../ui/window/WindowWidgets.h"
#include "WindowHarness.h"

#include "ui/controls/DecimalSpinBox.h"

#include <QPushButton>
#include <QTcpSocket>
#include <QtEndian>

#include <cstring>

namespace {

using namespace QV;
using namespace QV::e2e;

// A remote client and the window are two views of one session.
class RemoteWindow : public WindowHarness {
protected:
    bool connectClient()
    {
        client_.connectToHost(QStringLiteral("127.0.0.1"), program_->remotePort());
        return client_.waitForConnected(kShortTimeoutMs);
    }
    // Sends one line and waits (running the window's event loop) for `bytes` of answer, or a line.
    QByteArray query(const QByteArray &line, qsizetype bytes = -1)
    {
        client_.write(line + '\n');
        QByteArray answer;
        WaitFor([&] {
            answer += client_.readAll();
            return bytes >= 0 ? answer.size() >= bytes : answer.endsWith('\n');
        });
        return answer;
    }
    QTcpSocket client_;
};

TEST_F(RemoteWindow, RemoteChangesShowInTheWindowAndTracesMatchIt)
{
    startSim();
    Form1 &form = startWindow(sim_->path(), QStringLiteral("0"));
    ASSERT_NE(program_->remotePort(), 0);
    ASSERT_TRUE(connectClient());
    EXPECT_TRUE(query("*IDN?").startsWith("Zoraruva,Rodedu,0,"));

    // A remote change is the user's own: the boxes show it and it marks a fresh start.
    form.session().sweep().precharge = 0;
    EXPECT_EQ(query(":FREQ:CENT 100 MHz;SPAN 50e6;:SWE:POIN 400;*OPC?"), "1\n");
    EXPECT_EQ(form.session().GetCenter(), 100'000'000);
    EXPECT_EQ(form.session().GetSpan(), 50'000'000);
    EXPECT_EQ(form.control<DecimalSpinBox>(QStringLiteral("centerFreqBox"))->text(),
              QStringLiteral("100.000"));
    EXPECT_EQ(form.session().sweep().precharge, 1);

    // *OPC? answers only once the sweep :INIT started has ended, markers drawn.
    const int ended = sweepsEnded_;
    EXPECT_EQ(query(":INIT;*OPC?"), "1\n");
    EXPECT_GT(sweepsEnded_, ended);
    EXPECT_TRUE(WindowButton(form, "SingleSweep")->isEnabled());
    ASSERT_EQ(form.session().trace().size(), 400) << form.session().trace().size();

    // :TRACe? is the trace the window holds, in ASCII and as big-endian float32.
    const QList<QByteArray> ascii = query(":TRAC?").trimmed().split(',');
    ASSERT_EQ(ascii.size(), 400);
    for (int i = 0; i < 400; ++i)
        ASSERT_NEAR(ascii[i].toDouble(),
                    form.session().trace().Measurement.points[static_cast<std::size_t>(i)].y, 0.00051)
            << i;
    query(":FORM REAL,32;*OPC?");
    const QByteArray block = query(":TRAC?", 2 + 4 + 1600 + 1);
    ASSERT_TRUE(block.startsWith("#41600"));
    for (int i = 0; i < 400; ++i) {
        const quint32 bits = qFromBigEndian<quint32>(block.constData() + 6 + 4 * i);
        float level = 0;
        std::memcpy(&level, &bits, sizeof level);
        ASSERT_FLOAT_EQ(level, static_cast<float>(
                                   form.session().trace().Measurement.points[static_cast<std::size_t>(i)].y))
            << i;
    }
    query(":FORM ASC;*OPC?");
    // The first marker is the window's first marker.
    const double x = query(":CALC:MARK1:X?").trimmed().toDouble();
    const int p0 = form.session().trace().ps[0];
    ASSERT_GE(p0, 0);
    EXPECT_NEAR(x, form.session().trace().Measurement.points[static_cast<std::size_t>(p0)].x * 1e6, 1.0);

    // Run and STOP from the client move the window's button.
    query(":INIT:CONT ON;*OPC?");
    EXPECT_EQ(WindowButton(form, "ContinousSweep")->text(), QStringLiteral("STOP"));
    EXPECT_EQ(query(":INIT:CONT?"), "1\n");
    query(":ABOR;*OPC?");
    EXPECT_EQ(WindowButton(form, "ContinousSweep")->text(), QStringLiteral("Run"));
    EXPECT_TRUE(WaitFor([&] { return WindowButton(form, "SingleSweep")->isEnabled(); }));
    EXPECT_EQ(query(":SYST:ERR?"), "0,\"No error\"\n");
}

TEST_F(RemoteWindow, AWindowRefusalReachesTheClientAsAnExecutionError)
{
    // No analyzer at all: the start cannot go out, and the client gets the window's text.
    Form1 &form = startWindow(tempPath(QStringLiteral("no-such-port")), QStringLiteral("0"));
    ASSERT_TRUE(connectClient());
    EXPECT_EQ(query(":INIT;*OPC?"), "1\n");
    EXPECT_TRUE(WaitFor([&] { return WindowButton(form, "SingleSweep")->isEnabled(); }));
    EXPECT_EQ(query(":SYST:ERR?"), "-200,\"Execution error; Error sending command to Rodedu\"\n");
    // Once: the failed start is one error, not one per command nor one more for the sweep.
    EXPECT_EQ(query(":SYST:ERR?"), "0,\"No error\"\n");
    // A refused value changes nothing.
    EXPECT_EQ(query(":SWE:POIN 200000;:SWE:POIN?"), "300\n");
    const QByteArray error = query(":SYST:ERR?");
    EXPECT_TRUE(error.startsWith("-222,")) << error.toStdString();
}

TEST_F(RemoteWindow, InitWhileASingleSweepIsUnderWayIsRefused)
{
    startSim();
    Form1 &form = startWindow(sim_->path(), QStringLiteral("0"));
    ASSERT_TRUE(connectClient());
    // The first :INIT posts its scan before the second is read, so the second always finds it.
    EXPECT_EQ(query(":INIT;:INIT;*OPC?"), "1\n");
    EXPECT_EQ(query(":SYST:ERR?"), "-213,\"Init ignored\"\n");
    EXPECT_EQ(query(":SYST:ERR?"), "0,\"No error\"\n");
    // Idle again, :INIT is taken.
    EXPECT_TRUE(WindowButton(form, "SingleSweep")->isEnabled());
    EXPECT_EQ(query(":INIT;*OPC?;:SYST:ERR?"), "1;0,\"No error\"\n");
}

TEST_F(RemoteWindow, AReplyWithAStrayOpeningMarkStillAnswersOperationComplete)
{
    // Every reply repeats "{" in the middle of its readings.
    startSim({QStringLiteral("--inject"), QStringLiteral("150:7b")});
    Form1 &form = startWindow(sim_->path(), QStringLiteral("0"));
    ASSERT_TRUE(connectClient());
    EXPECT_EQ(query(":INIT;*OPC?"), "1\n");
    EXPECT_EQ(query(":INIT:CONT ON;*OPC?"), "1\n");
    const int ended = sweepsEnded_;
    ASSERT_TRUE(waitSweeps(3));
    EXPECT_GE(sweepsEnded_, ended + 3);
    EXPECT_EQ(query(":ABOR;*OPC?"), "1\n");
    EXPECT_TRUE(WaitFor([&] { return WindowButton(form, "SingleSweep")->isEnabled(); }));
    EXPECT_EQ(query(":SYST:ERR?"), "0,\"No error\"\n");
}

} // namespace
