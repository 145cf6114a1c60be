/*
 * Runs whole sweeps through the window against a simulated analyzer and checks both ends: the
 * trace, markers, title and buttons on one side, the log of commands the simulator received on the
 * other. Expected levels come from the same named scenes the simulator plays, so measurement texts
 * are computed from scene levels rather than written out. Tests start the simulator before the
 * window, and wait for a sweep end or a final "resume" before they read results. The last test
 * closes the window and starts another to see which settings come back.
 */
#include "../ui/window/WindowWidgets.h"
#include "WindowHarness.h"

#include "ui/chart/SpectrumChart.h"
#include "ui/controls/ComboBox.h"

#include <QAction>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <vector>

namespace {

using namespace QV;
using namespace QV::e2e;

using WindowSweep = WindowHarness;

// The x of the points held by the first `count` marker slots, in slot order.
std::vector<double> markedFrequencies(const TraceStore &trace, int count)
{
    // Slots hold indices into the measurement points, and a negative one ends the list, so the
    // result can be shorter than the count asked for. The count must not exceed the number of
    // slots, since only the slot's value is tested and not its position.
    std::vector<double> xs;
    for (int k = 0; k < count && trace.ps[static_cast<std::size_t>(k)] >= 0; ++k)
        xs.push_back(
            trace.Measurement.points[static_cast<std::size_t>(trace.ps[static_cast<std::size_t>(k)])].x);
    return xs;
}

// Counts from the points' side instead of the slots', so a cross left on a point that no slot
// refers to would still show up.
int markedPointCount(const TraceStore &trace)
{
    int n = 0;
    for (const TracePoint &p : trace.Measurement.points)
        n += p.markerStyle == MarkerStyle::Cross ? 1 : 0;
    return n;
}

// QStringList's own pattern search matches whole entries, so prefixes are looked up here.
qsizetype lastStartingWith(const QStringList &lines, const QString &prefix)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines[i].startsWith(prefix))
            return i;
    }
    // With -1 for no match, a caller has to assert the result before comparing positions, as any
    // real index is greater than -1.
    return -1;
}

QString twoDecimals(double v)
{
    // Uses the default locale, so the decimal separator follows the machine's settings; a fixed
    // "15.00" would fail where a comma is used.
    return QLocale().toString(v, 'f', 2);
}

TEST_F(WindowSweep, SingleFillsTraceWithSceneAndMarksCarriers)
{
    startSim();
    Form1 &form = startWindow(sim_->path());
    ASSERT_TRUE(singleSweep());

    expectTraceMatchesScene("default");
    // Four markers (the default count) on the four carriers that stand 20 dB above the floor,
    // strongest first.
    const std::vector<double> expected{30.0, 144.0, 88.0, 200.0};
    // Asks for five slots while four are expected, so a fifth marker would make the vectors
    // differ.
    EXPECT_EQ(markedFrequencies(form.session().trace(), 5), expected);
    EXPECT_EQ(markedPointCount(form.session().trace()), 4);
    EXPECT_EQ(form.chart()->markerLabels().size(), 4);
    EXPECT_TRUE(WindowButton(form, "SingleSweep")->isEnabled());
    EXPECT_FALSE(form.chart()->title().startsWith(QStringLiteral("NOT CONNECTED")));

    // The sweep start goes out in its fixed order, and "resume" closes it.
    ASSERT_TRUE(WaitFor([&] { return lastCommand(simLog()) == QStringLiteral("resume"); }));
    const QStringList commands = ReceivedCommands(simLog());
    const qsizetype scan = commands.lastIndexOf(QStringLiteral("scanraw 0 300000000 300"));
    // Guards the slice below, which starts three commands before the scan.
    ASSERT_GE(scan, 3) << commands.join(QLatin1Char('|')).toStdString();
    // The slice runs to the end of the log, so it also proves that nothing followed "resume".
    EXPECT_EQ(commands.mid(scan - 3),
              (QStringList{"attenuate auto", "pause", "rbw auto", "scanraw 0 300000000 300", "resume"}));
    EXPECT_EQ(countMessages(QStringLiteral("Error sending command to Rodedu")), 0);
}

TEST_F(WindowSweep, RunThenStopEndsWithVersionThenResume)
{
    startSim();
    Form1 &form = startWindow(sim_->path());
    WindowButton(form, "ContinousSweep")->click();
    EXPECT_EQ(WindowButton(form, "ContinousSweep")->text(), QStringLiteral("STOP"));
    ASSERT_TRUE(waitSweeps(3));
    WindowButton(form, "ContinousSweep")->click();
    // Checked with no wait in between: the caption must already have changed when the click
    // returns, although a sweep may still be in flight.
    EXPECT_EQ(WindowButton(form, "ContinousSweep")->text(), QStringLiteral("Run"));

    ASSERT_TRUE(WaitFor([&] { return lastCommand(simLog()) == QStringLiteral("resume"); }));
    // Anything chained after STOP would show up on the wire within this grace.
    QTest::qWait(500);
    const std::vector<SimEvent> events = simLog();
    const QStringList commands = ReceivedCommands(events);
    const qsizetype lastScan = lastStartingWith(commands, QStringLiteral("scanraw "));
    const qsizetype version = commands.lastIndexOf(QStringLiteral("version"));
    const qsizetype resume = commands.lastIndexOf(QStringLiteral("resume"));
    ASSERT_GE(lastScan, 0);
    EXPECT_GT(version, lastScan);
    EXPECT_GT(resume, version);
    EXPECT_EQ(resume, commands.size() - 1) << commands.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(commands.count(QStringLiteral("resume")), 1) << "a run pauses the analyzer throughout";
    const qsizetype scans = commands.filter(QRegularExpression(QStringLiteral("^scanraw "))).size();
    EXPECT_GE(scans, 3);

    // The sweep in flight at STOP ran to its end before "resume".
    bool sweepEndAfterLastScan = false;
    // A sweep end counts only after every scan command has been seen. With three scans, an end
    // logged after the second is ignored because the counter is still 2.
    qsizetype seenScans = 0;
    for (const SimEvent &e : events) {
        if (!e.sweepEnd && e.line.startsWith(QStringLiteral("scanraw ")))
            ++seenScans;
        else if (e.sweepEnd && seenScans == scans)
            sweepEndAfterLastScan = true;
    }
    EXPECT_TRUE(sweepEndAfterLastScan);
    EXPECT_TRUE(WindowButton(form, "SingleSweep")->isEnabled());
}

TEST_F(WindowSweep, TwoToneShowsInterceptInTitle)
{
    startSim({QStringLiteral("--scene"), QStringLiteral("twotone")});
    Form1 &form = startWindow(sim_->path());
    // 10 MHz over 300 points puts the tones 30 points apart, wider than the peak width.
    ASSERT_TRUE(form.session().SetCenter(100'500'000));
    // Centre and span give 95.5 to 105.5 MHz, which also takes in the products at 99 and 102 MHz
    // that the intercept needs.
    ASSERT_TRUE(form.session().SetSpan(10'000'000));
    form.menuAction(QStringLiteral("iIP3ToolStripMenuItem"))->trigger();
    ASSERT_TRUE(form.menuAction(QStringLiteral("iIP3ToolStripMenuItem"))->isChecked());
    form.control<ComboBox>(QStringLiteral("MarkersBox"))->setText(QStringLiteral("4"));
    ASSERT_TRUE(singleSweep());

    const std::vector<double> tones = markedFrequencies(form.session().trace(), 2);
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_NEAR(tones[0], 100.0, 1e-6);
    EXPECT_NEAR(tones[1], 101.0, 1e-6);
    const double pl = sceneLevel("twotone", 100.0), ph = sceneLevel("twotone", 101.0);
    const double p3l = sceneLevel("twotone", 99.0), p3h = sceneLevel("twotone", 102.0);
    // Each side adds half the distance between a tone and the product on the opposite tone's far
    // side. With both tones at 0 dBm and a product at -30 dBm, that is 30 * 0.5 + 0 = 15 dBm.
    const double left = (ph - p3l) * 0.5 + pl, right = (pl - p3h) * 0.5 + ph;
    EXPECT_NEAR(left, 15.0, 0.5) << "the scene's intercept is +15 dBm";
    EXPECT_NEAR(right, 15.0, 0.5);
    const QString text = QStringLiteral("Left IIP3=") + twoDecimals(left) +
                         QStringLiteral("dB, Right IIP3=") + twoDecimals(right) + QStringLiteral("dB");
    EXPECT_TRUE(form.chart()->title().endsWith(text)) << form.chart()->title().toStdString();
    EXPECT_EQ(form.chart()->accessibleName(), form.chart()->title());
}

TEST_F(WindowSweep, HarmonicsShowDistortionInTitle)
{
    startSim({QStringLiteral("--scene"), QStringLiteral("harmonics")});
    Form1 &form = startWindow(sim_->path());
    form.menuAction(QStringLiteral("distortionToolStripMenuItem"))->trigger();
    ASSERT_TRUE(singleSweep());

    const double p1 = sceneLevel("harmonics", 50.0);
    // Both figures are relative to the 50 MHz fundamental, at twice and three times its frequency:
    // a fundamental at -20 dBm with -50 dBm at 100 MHz gives -30 dB.
    const double imd2 = sceneLevel("harmonics", 100.0) - p1, imd3 = sceneLevel("harmonics", 150.0) - p1;
    EXPECT_NEAR(imd2, -30.0, 0.5);
    EXPECT_NEAR(imd3, -40.0, 0.5);
    const QString text =
        QStringLiteral("IMD2=") + twoDecimals(imd2) + QStringLiteral("dB, IMD3=") + twoDecimals(imd3) + "dB";
    EXPECT_TRUE(form.chart()->title().endsWith(text)) << form.chart()->title().toStdString();
    // The title is only compared at its end, while the session's text must match in full.
    EXPECT_EQ(form.session().state().measurementText, text);
}

TEST_F(WindowSweep, SettingsSurviveRestart)
{
    startSim();
    Form1 &first = startWindow(sim_->path());
    ASSERT_TRUE(first.session().SetCenter(123'456'000));
    ASSERT_TRUE(first.session().SetSpan(45'600'000));
    first.control<ComboBox>(QStringLiteral("mPointsBox"))->setText(QStringLiteral("  1000"));
    // A sweep leaves the port open, so the file names it and the restart probes it.
    ASSERT_TRUE(singleSweep());
    // Shows that the padded box text was taken as the number 1000; the same text, spaces included,
    // is expected back after the restart.
    EXPECT_EQ(first.session().trace().size(), 1000);
    exitWindow();
    EXPECT_EQ(exitCode_, 0);
    // Looked up after the exit and before the second window starts, so the file must come from the
    // first one.
    ASSERT_TRUE(QFile::exists(lastSettingsPath()));

    shown_.clear();
    Form1 &second = startWindow(QString());
    EXPECT_EQ(second.session().GetCenter(), 123'456'000);
    EXPECT_EQ(second.session().GetSpan(), 45'600'000);
    EXPECT_EQ(second.control<ComboBox>(QStringLiteral("mPointsBox"))->currentText(),
              QStringLiteral("  1000"));
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(QLatin1Char('\n')).toStdString();
    // The stored port answered the probe: no port dialog, and sweeping works straight away.
    ASSERT_TRUE(WaitFor([&] { return second.session().portOpen(); }, kShortTimeoutMs));
    ASSERT_TRUE(singleSweep());
    EXPECT_EQ(dialogsRequested_, 0);
    // The lower edge is the centre less half the span: 123.456 - 22.8 = 100.656 MHz. This ties the
    // restored values to the sweep actually run, beyond what the getters report.
    EXPECT_EQ(second.session().sweep().minFreq, 123'456'000 - 22'800'000);
    expectTraceMatchesScene("default");
}

} // namespace
