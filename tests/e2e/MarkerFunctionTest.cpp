/*
 * Drives the marker functions by three routes, the point menu, the keyboard and the remote socket,
 * and reads the effect back from the session's manual markers, reference level and centre. A sweep
 * comes first in every test, as the peak functions need levels to search. The remote tests pair
 * each command with a query that answers, except the chart request, whose own reply is a binary
 * block with a length header.
 */
#include "WindowHarness.h"

#include "ui/chart/SpectrumChart.h"

#include <QAction>
#include <QImage>
#include <QTcpSocket>
#include <QTest>

#include <cmath>
#include <optional>

namespace {

using namespace QV;
using namespace QV::e2e;

// The default scene: 30 MHz at -25 dBm, 88 at -45, 144 at -30, 200 at -60, 245 at -75; 0 .. 300 MHz
// in 1 MHz points, so every carrier sits on a point.
class MarkerFunctions : public WindowHarness {
protected:
    // An unplaced marker gives NaN, which equals nothing, so a comparison in a test fails instead
    // of passing on a default frequency.
    double m(int n) const
    {
        const std::optional<ManualMarker> marker = form_->session().manualMarkers().marker(n);
        return marker ? marker->mhz : std::nan("");
    }
    // Needs the window to be started already, as it goes through form_.
    void press(const char *name) { form_->menuAction(QString::fromLatin1(name))->trigger(); }

    bool connectClient()
    {
        // The remote tests start the window with port 0, so the port to connect to has to be asked
        // of the running program.
        client_.connectToHost(QStringLiteral("127.0.0.1"), program_->remotePort());
        return client_.waitForConnected(kShortTimeoutMs);
    }
    // One line, then the error queue's oldest entry, so every command has an answer to wait for.
    QByteArray send(const QByteArray &line)
    {
        // Reading the error queue also removes the entry, so an error is reported with the command
        // that caused it and not with the next one.
        client_.write(line + ";:SYST:ERR?\n");
        QByteArray answer;
        // A timeout is not reported here: the answer is then empty or cut short, and the caller's
        // comparison fails on it.
        WaitFor([&] {
            answer += client_.readAll();
            return answer.endsWith('\n');
        });
        return answer.trimmed();
    }
    QTcpSocket client_;
};

TEST_F(MarkerFunctions, PointMenuMovesM1BetweenTheScenesCarriers)
{
    startSim();
    Form1 &form = startWindow(sim_->path());
    ASSERT_TRUE(singleSweep());

    // Table of presses and where M1 ends up, in order.
    const struct {
        // The steps build on each other, since left and right search from where M1 stands. They go
        // by position and not by level: from 30 MHz the next to the right is 88 at -45 dBm,
        // although 144 is stronger.
        const char *item;
        double m1;
    } steps[] = {
        {"pointMenuPeak", 30.0},         {"pointMenuNextPeakRight", 88.0}, {"pointMenuNextPeakRight", 144.0},
        {"pointMenuNextPeakLeft", 88.0}, {"pointMenuNextPeakLeft", 30.0},  {"pointMenuPeak", 30.0},
    };
    for (const auto &step : steps) {
        press(step.item);
        EXPECT_DOUBLE_EQ(m(1), step.m1) << step.item;
    }
    // Nothing to the left of the strongest carrier but noise the peak rule refuses: M1 stays.
    press("pointMenuNextPeakLeft");
    EXPECT_DOUBLE_EQ(m(1), 30.0);

    press("pointMenuDeltaToM1");
    // M2 is set down on M1's frequency.
    EXPECT_DOUBLE_EQ(m(2), 30.0);

    press("pointMenuMarkerToReferenceLevel");
    // M1 is on the 30 MHz carrier, so its level of -25 dBm becomes the reference level.
    EXPECT_EQ(form.session().state().maxLevelBox, QStringLiteral("-25"));
    press("pointMenuMarkerToCenter");
    EXPECT_EQ(form.session().GetCenter(), 30'000'000);
}

TEST_F(MarkerFunctions, KeysReachThePointMenusFunctions)
{
    startSim();
    Form1 &form = startWindow(sim_->path());
    ASSERT_TRUE(singleSweep());
    // Qt matches a window's shortcuts only while that window is active.
    form.activateWindow();
    QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(m(1), 30.0);
    QTest::keyClick(&form, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(m(1), 88.0);
}

TEST_F(MarkerFunctions, RemoteCommandsMoveTheManualMarkers)
{
    startSim();
    Form1 &form = startWindow(sim_->path(), QStringLiteral("0"));
    ASSERT_TRUE(connectClient());
    ASSERT_EQ(send(":INIT;*OPC?"), "1;0,\"No error\"");

    const struct {
        const char *line;
        double m1;
        // The comma belongs to the prefix, so the whole error number has to match while its text
        // stays free.
        const char *error; // the start of the queued error
    } steps[] = {
        {":CALC:MARK1:MAX", 30.0, "0,"},
        {":CALC:MARK1:MAX:NEXT", 144.0, "0,"}, // the next lower peak: -30 dB after -25 dB
        {":CALC:MARK1:MAX:LEFT", 88.0, "0,"},
        {":CALC:MARK1:MAX:RIGH", 144.0, "0,"},
        {":CALC:MARK1:X 200 MHZ", 200.0, "0,"},
        {":CALC:MARK3:X 200 MHZ", 200.0, "-114,"},
        {":CALC:MARK2:SET:CENT", 200.0, "-200,"}, // M2 is not placed
    };
    for (const auto &step : steps) {
        // M1 is checked after refused commands too: they must leave it where it was.
        EXPECT_TRUE(send(step.line).startsWith(step.error)) << step.line;
        EXPECT_DOUBLE_EQ(m(1), step.m1) << step.line;
    }
    EXPECT_TRUE(send(":CALC:MARK1:SET:RLEV").startsWith("0,"));
    // M1 was last put on 200 MHz, where the carrier is at -60 dBm.
    EXPECT_EQ(form.session().state().maxLevelBox, QStringLiteral("-60"));
    EXPECT_TRUE(send(":CALC:MARK1:SET:CENT").startsWith("0,"));
    EXPECT_EQ(form.session().GetCenter(), 200'000'000);
}

using RemoteChart = MarkerFunctions;

TEST_F(RemoteChart, ChartChoiceAnswersThePictureOfTheWindowsChart)
{
    startSim();
    Form1 &form = startWindow(sim_->path(), QStringLiteral("0"));
    ASSERT_TRUE(connectClient());
    ASSERT_EQ(send(":INIT;*OPC?"), "1;0,\"No error\"");
    client_.write(":HCOP:SDUM:DATA? CHART\n");
    QByteArray answer;
    // Stays -1 until the header has come in whole. The reply is "#", one digit giving the number
    // of length digits, the length, the data and a newline: "#512345" announces 12,345 bytes, so
    // the total is 2 + 5 + 12,345 + 1 = 12,353.
    qsizetype total = -1;
    ASSERT_TRUE(WaitFor([&] {
        answer += client_.readAll();
        if (total < 0 && answer.size() >= 2 && answer[0] == '#') {
            const int digits = answer[1] - '0';
            if (answer.size() >= 2 + digits)
                total = 2 + digits + answer.mid(2, digits).toLongLong() + 1;
        }
        return total > 0 && answer.size() >= total;
    }));
    const int digits = answer[1] - '0';
    // Takes off the header and the closing newline: with a total of 12,353 and 5 length digits,
    // 12,353 - 3 - 5 leaves the 12,345 bytes of the picture.
    const QImage picture = QImage::fromData(answer.mid(2 + digits, total - 3 - digits), "PNG");
    EXPECT_EQ(picture.size(), form.chart()->size());
}

} // namespace
