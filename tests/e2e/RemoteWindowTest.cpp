#include "../ui/window/WindowWidgets.h"
#include "WindowHarness.h"

#include "remote/SessionInstrument.h"
#include "ui/chart/SpectrumChart.h"
#include "ui/chart/TraceLine.h"
#include "ui/controls/DecimalSpinBox.h"
#include "ui/controls/MarkerTable.h"
#include "ui/waterfall/Waterfall.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtEndian>

#include <cmath>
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

// The first number after `key` in text ("Max=-20.00dBm" -> -20), NaN when there is none.
double NumberAfter(const QString &text, const QString &key)
{
    const QRegularExpression number(QRegularExpression::escape(key) +
                                    QStringLiteral("\\s*([-+]?[0-9]+(\\.[0-9]+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

// The bench scene: a -40 dB carrier at 100 MHz behind a +10 dB offset and a table of +5 dB at 50 MHz
// and +15 dB at 150 MHz reads -20 dBm, 86.99 dBuV, on every view and over remote control.
TEST_F(RemoteWindow, TheCarrierSceneReadsThroughTheChainOnEveryView)
{
    startSim({QStringLiteral("--scene"), QStringLiteral("carrier")});
    Form1 &form = startWindow(sim_->path(), QStringLiteral("0"));
    ASSERT_TRUE(connectClient());
    Session &s = form.session();
    form.menuAction(QStringLiteral("waterfallToolStripMenuItem"))->setChecked(true);
    form.menuAction(QStringLiteral("markerTableToolStripMenuItem"))->setChecked(true);
    form.menuAction(QStringLiteral("minMaxToolStripMenuItem"))->trigger();
    ASSERT_TRUE(s.SetSpan(100'000'000));
    ASSERT_TRUE(s.SetCenter(100'000'000));
    const QString table = tempPath(QStringLiteral("antenna.csv"));
    {
        QFile f(table);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MHz,dB\n50,5\n150,15\n");
    }
    ASSERT_TRUE(s.loadCorrectionTable(table));
    s.setReferenceOffset(10);
    // The second sweep lands in a waterfall laid out under the chart's drawn plot.
    ASSERT_TRUE(singleSweep());
    form.chart()->refresh();
    ASSERT_TRUE(singleSweep());
    form.chart()->refresh();
    form.waterfall()->refreshNow();
    SessionInstrument remote(s);

    struct Case {
        LevelUnit unit;
        const char *mnemonic;
        double shown;
        const char *label;
    };
    const Case cases[] = {
        {LevelUnit::dBm, "DBM", -20.0, "dBm"},
        {LevelUnit::dBuV, "DBUV", 86.99, "dBuV"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(query(":UNIT:POW " + QByteArray(c.mnemonic) + ";*OPC?"), "1\n");
        ASSERT_EQ(s.chain().unit(), c.unit);
        form.chart()->refresh();
        form.waterfall()->refreshNow();

        // The chart's live trace at 100 MHz, and its axis.
        double drawn = std::nan("");
        for (const QPointF &v : form.chart()->traceLine(SpectrumChart::Trace::Measurement)->vertices()) {
            if (std::fabs(v.x() - 100.0) < 1e-6)
                drawn = v.y();
        }
        EXPECT_NEAR(drawn, c.shown, 0.05);
        EXPECT_EQ(form.chart()->yAxis->label(), QString::fromLatin1(c.label));
        // The strongest marker's label, the marker table, the Min Max figure of the title line.
        const QStringList labels = form.chart()->markerLabels();
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_TRUE(labels.front().startsWith(QStringLiteral("100MHz : "))) << labels.front().toStdString();
        EXPECT_TRUE(labels.front().endsWith(QString::fromLatin1(c.label))) << labels.front().toStdString();
        EXPECT_NEAR(NumberAfter(labels.front(), QStringLiteral("MHz : ")), c.shown, 0.05);
        ASSERT_FALSE(form.markerTable()->rows().empty());
        EXPECT_NEAR(form.markerTable()->rows().front().level, c.shown, 0.05);
        EXPECT_NEAR(NumberAfter(form.chart()->title(), QStringLiteral("Max=")), c.shown, 0.05)
            << form.chart()->title().toStdString();
        EXPECT_TRUE(
            form.chart()->title().contains(QStringLiteral("%1, Range=").arg(QString::fromLatin1(c.label))))
            << form.chart()->title().toStdString();
        // The waterfall's newest row under 100 MHz.
        Waterfall *waterfall = form.waterfall();
        const int x = form.chart()->xToPixel(100.0) + form.chart()->x() - waterfall->x();
        // It reads whole dB of a column's highest point, shifted for the column's middle.
        const QString readout = waterfall->readoutAt(QPoint(x, 1));
        EXPECT_NEAR(NumberAfter(readout, QStringLiteral("MHz : ")), c.shown, 1.0) << readout.toStdString();
        EXPECT_TRUE(readout.contains(QString::fromLatin1(c.label) + QStringLiteral("  ")))
            << readout.toStdString();
        // The remote trace and marker queries.
        const QList<QByteArray> levels = query(":FORM ASC;:TRAC? TRACE1").trimmed().split(',');
        const QList<QByteArray> mhz = query(":TRAC:X? TRACE1").trimmed().split(',');
        ASSERT_EQ(levels.size(), mhz.size());
        double remoteAt100 = std::nan("");
        for (qsizetype i = 0; i < mhz.size(); ++i) {
            if (std::fabs(mhz[i].toDouble() - 100e6) < 1.0 || std::fabs(mhz[i].toDouble() - 100.0) < 1e-6)
                remoteAt100 = levels[i].toDouble();
        }
        EXPECT_NEAR(remoteAt100, c.shown, 0.05);
        EXPECT_NEAR(query(":CALC:MARK1:Y?").trimmed().toDouble(), c.shown, 0.05);
    }

    // Channel power over the one point at 100 MHz, between M1 and M2.
    form.menuAction(QStringLiteral("channelPowerToolStripMenuItem"))->trigger();
    s.placeManualMarker(1, 99.9);
    s.placeManualMarker(2, 100.1);
    ASSERT_TRUE(singleSweep());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        s.setLevelUnit(c.unit);
        ASSERT_FALSE(s.bandResult().numbers.empty());
        EXPECT_NEAR(s.bandResult().numbers.front(), c.shown, 0.05);
        EXPECT_TRUE(form.chart()->title().contains(QString::fromLatin1(c.label)))
            << form.chart()->title().toStdString();
    }
}

} // namespace
