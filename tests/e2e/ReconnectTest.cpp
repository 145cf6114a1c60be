/*
 * Cuts the line to a simulated analyzer at chosen moments and checks what the window does while it
 * is away and once it is back. The fixture puts the simulator behind a link, and the link's
 * disappearance and return mark the gap for the tests. A run has to resume by itself, a single
 * sweep has to fail once without being repeated, and a press during the gap has to report its
 * unsent command. Counts taken from the simulator's log, the session's signals and the message
 * list separate what happened before a gap or a press from what came after it.
 */
#include "../ui/window/WindowWidgets.h"
#include "WindowHarness.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

using namespace QV;
using namespace QV::e2e;

// The analyzer's cable knocked out and back in: the simulator hangs up mid-sweep, its link vanishes
// and comes back behind the same path.
class Reconnect : public WindowHarness {
protected:
    Form1 &start(int hangupAfterBytes)
    {
        return start({QStringLiteral("--hangup-after"), QString::number(hangupAfterBytes)});
    }
    Form1 &start(const QStringList &hangup)
    {
        link_ = tempPath(QStringLiteral("link"));
        // The window gets the link and not the simulator's own path, because the link is what
        // returns under the same name. The caller's flags follow the fixed ones, so a test can
        // give --back-after again with a time of its own.
        startSim(QStringList{QStringLiteral("--link"), link_, QStringLiteral("--back-after"),
                             QStringLiteral("700")} +
                 hangup);
        return startWindow(link_);
    }
    // Waits for the link to go and come back; the time it came back is kept.
    bool waitForGap()
    {
        // The link exists from the start, so its disappearance has to be seen first; otherwise the
        // wait for its return would succeed at once.
        if (!WaitFor([&] { return !QFileInfo::exists(link_); }))
            return false;
        sawReconnecting_ = false;
        const bool back = WaitFor([&] {
            // The status is sampled at each poll and remembered, since the text is gone again once
            // the window has reconnected.
            sawReconnecting_ =
                sawReconnecting_ || form_->connectionStatus().startsWith(QStringLiteral("Reconnecting"));
            return QFileInfo::exists(link_);
        });
        backAt_.start();
        return back;
    }
    // Counts scans that reached the simulator, so a command that failed to be sent during the gap
    // does not count.
    qsizetype scans() const { return ReceivedCommands(simLog()).filter(QStringLiteral("scanraw")).size(); }

    QString link_;
    QElapsedTimer backAt_;
    bool sawReconnecting_ = false;
};

TEST_F(Reconnect, ARunGoesOnAfterTheGapWithItsSettingsSentAgainAndAFreshStart)
{
    Form1 &form = start(3000); // within the fourth 300-point sweep
    // One entry for each sweep start, holding what precharging() said at that moment; reading it
    // later would tell about a later sweep.
    std::vector<int> freshAtStart;
    QObject::connect(&form.session(), &Session::sweepStarted, &form,
                     [&] { freshAtStart.push_back(form.session().sweep().precharging()); });
    WindowButton(form, "ContinousSweep")->click();
    ASSERT_TRUE(waitForGap());
    // These counts are taken as soon as the link is back, so whatever comes after them in the log
    // or the list belongs to the time after the gap.
    const qsizetype before = ReceivedCommands(simLog()).size();
    const qsizetype scansBefore = scans();
    const std::size_t startsBefore = freshAtStart.size();
    // The run goes on by itself. How soon (the retry runs every 500 ms) is recorded, not asserted.
    ASSERT_TRUE(WaitFor([&] { return scans() > scansBefore; }));
    RecordProperty("resumed_ms_after_return", static_cast<int>(backAt_.elapsed()));
    ASSERT_TRUE(waitSweeps(2));
    EXPECT_EQ(WindowButton(form, "ContinousSweep")->text(), QStringLiteral("STOP"));
    EXPECT_TRUE(sawReconnecting_) << "the status line said nothing while the analyzer was away";
    EXPECT_TRUE(form.connectionStatus().startsWith(QStringLiteral("Connected to ")));
    // The one message allowed is that of a first start without a settings file; the gap itself
    // must not open a box.
    EXPECT_TRUE(shown_.empty() ||
                messageTexts() ==
                    QStringList{QStringLiteral(
                        "Error in reading configuration: The default configuration file does not "
                        "exist or is incompatible. A new file will be written")})
        << messageTexts().join(QLatin1Char('\n')).toStdString();

    // Behind the same path the analyzer first answers the probe, then gets back what a sweep start
    // sends, and only then the next scan.
    const QStringList after = ReceivedCommands(simLog()).mid(before);
    const qsizetype scan = after.indexOf(QRegularExpression(QStringLiteral("scanraw .*")));
    // Rules out two cases at once: -1, no scan after the gap, and 0, a scan sent with nothing
    // restored before it.
    ASSERT_GT(scan, 0) << after.join(QLatin1Char('|')).toStdString();
    const QStringList restore = after.mid(0, scan);
    EXPECT_TRUE(restore.contains(QStringLiteral("info"))) << restore.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(restore.contains(QStringLiteral("attenuate auto")))
        << restore.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(restore.contains(QStringLiteral("rbw auto"))) << restore.join(QLatin1Char('|')).toStdString();
    // No sweep mixes readings from both sides of the gap: the first one after it is a fresh start.
    ASSERT_GT(freshAtStart.size(), startsBefore);
    // The entry at the old size is the first sweep started after the gap.
    EXPECT_EQ(freshAtStart[startsBefore], 1);
    // Stops the run and waits for the last sweep to end, so the trace is not compared while it is
    // being filled.
    WindowButton(form, "ContinousSweep")->click();
    EXPECT_TRUE(WaitFor([&] { return WindowButton(form, "SingleSweep")->isEnabled(); }));
    expectTraceMatchesScene("default");
}

TEST_F(Reconnect, ASingleSweepCutByTheGapEndsAsFailedAndIsNotRepeated)
{
    Form1 &form = start(500); // within the first sweep
    int failed = 0;
    QObject::connect(&form.session(), &Session::sweepFailed, &form, [&failed] { ++failed; });
    // Kept from before the press, so the cut sweep can be shown not to have counted as ended.
    const int ended = sweepsEnded_;
    WindowButton(form, "SingleSweep")->click();
    ASSERT_TRUE(waitForGap());
    ASSERT_TRUE(WaitFor([&] { return WindowButton(form, "SingleSweep")->isEnabled(); }));
    ASSERT_TRUE(WaitFor([&] { return form.connectionStatus().startsWith(QStringLiteral("Connected to ")); }));
    // A sweep wrongly started again would come only after the reconnection; without this pause the
    // scan count could be read too early to catch it.
    QTest::qWait(500);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(sweepsEnded_, ended);
    EXPECT_EQ(scans(), 1) << "the cut sweep was started again";
    EXPECT_EQ(WindowButton(form, "ContinousSweep")->text(), QStringLiteral("Run"));
    // The next press works on the analyzer that came back.
    ASSERT_TRUE(singleSweep());
    expectTraceMatchesScene("default");
}

// Wherever in its cycle the second sweep of a run loses the line, the run resumes once the
// analyzer is back.
struct PullCase {
    const char *name;
    // In "scanraw:2:500" the word is scanraw, the command its second one, and the byte count 500.
    const char *hangupOn; // rodedu-sim --hangup-on WORD:NTH:BYTES
};

// Lets GoogleTest print a case by its name instead of the raw bytes of the struct.
void PrintTo(const PullCase &c, std::ostream *os)
{
    *os << c.name;
}

class PullDuringRun : public Reconnect, public ::testing::WithParamInterface<PullCase> {};

TEST_P(PullDuringRun, TheRunResumesOnceTheAnalyzerIsBack)
{
    Form1 &form = start({QStringLiteral("--hangup-on"), QString::fromLatin1(GetParam().hangupOn)});
    WindowButton(form, "ContinousSweep")->click();
    ASSERT_TRUE(waitForGap());
    const qsizetype scansBefore = scans();
    // Two further scans are asked for, so one repeated scan that leads nowhere does not pass as a
    // resumed run.
    ASSERT_TRUE(WaitFor([&] { return scans() >= scansBefore + 2; })) << "the run did not resume";
    ASSERT_TRUE(waitSweeps(1));
    EXPECT_EQ(WindowButton(form, "ContinousSweep")->text(), QStringLiteral("STOP"));
    EXPECT_TRUE(shown_.empty() ||
                messageTexts() ==
                    QStringList{QStringLiteral(
                        "Error in reading configuration: The default configuration file does not "
                        "exist or is incompatible. A new file will be written")})
        << messageTexts().join(QLatin1Char('\n')).toStdString();
    WindowButton(form, "ContinousSweep")->click();
    EXPECT_TRUE(WaitFor([&] { return WindowButton(form, "SingleSweep")->isEnabled(); }));
}

// The cases walk through the commands of a sweep start in their order and then through the scan. A
// million bytes is far more than a 300-point scan sends, as 3,000 bytes already reach into a
// fourth one, so the last case does not cut the readings. The names become test names, which
// GoogleTest limits to letters, digits and underscores and wants unique.
INSTANTIATE_TEST_SUITE_P(Pulls, PullDuringRun,
                         ::testing::Values(PullCase{"beforeTheAttenuatorCommand", "attenuate:2:0"},
                                           PullCase{"inTheAttenuatorEcho", "attenuate:2:5"},
                                           PullCase{"inPause", "pause:2:0"},
                                           PullCase{"inTheBandwidthCommand", "rbw:2:3"},
                                           PullCase{"inTheScan", "scanraw:2:500"},
                                           PullCase{"inTheGapAfterThePrompt", "scanraw:2:1000000"}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(Reconnect, EachPressWhileTheAnalyzerIsAwaySaysTheCommandWasNotSent)
{
    // Ten minutes keeps the analyzer away for the whole test, so the presses all fall within the
    // gap.
    Form1 &form = start({QStringLiteral("--hangup-after"), QStringLiteral("1000"),
                         QStringLiteral("--back-after"), QStringLiteral("600000")});
    WindowButton(form, "ContinousSweep")->click(); // the run that loses the port
    ASSERT_TRUE(WaitFor([&] {
        return form.connectionStatus().startsWith(QStringLiteral("Reconnecting to "));
    })) << form.connectionStatus().toStdString();
    // The button both starts and stops, so it is pressed only if the run is still on; otherwise
    // this click would start a new one.
    if (WindowButton(form, "ContinousSweep")->text() == QStringLiteral("STOP"))
        WindowButton(form, "ContinousSweep")->click();
    // Scans left from the lost run have to be finished first, or their failures could be counted
    // for the first press below.
    ASSERT_TRUE(WaitFor([&] {
        return WindowButton(form, "SingleSweep")->isEnabled() && form.session().sweep().scansInFlight() == 0;
    }));
    const QString sendError = QStringLiteral("Error: Error sending command to Rodedu");
    // "Single" comes twice to show that a repeated failure is reported again and not swallowed as
    // a duplicate.
    const struct {
        const char *press;
        QPushButton *button;
    } presses[] = {{"Single", WindowButton(form, "SingleSweep")},
                   {"Single again", WindowButton(form, "SingleSweep")},
                   {"Run", WindowButton(form, "ContinousSweep")}};
    for (const auto &p : presses) {
        SCOPED_TRACE(p.press);
        // Counted anew for each press, so messages of earlier presses do not matter.
        const qsizetype before = messageTexts().count(sendError);
        p.button->click();
        ASSERT_TRUE(WaitFor([&] { return form.session().sweep().scansInFlight() == 0; }));
        // Delivers what is still queued, so a second message for the same press would be counted
        // too.
        QCoreApplication::processEvents();
        EXPECT_EQ(messageTexts().count(sendError), before + 1)
            << messageTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(form.connectionStatus().startsWith(QStringLiteral("Reconnecting to ")))
            << form.connectionStatus().toStdString();
        // The run started by the last press is stopped again, so it does not go on after the
        // checks.
        if (WindowButton(form, "ContinousSweep")->text() == QStringLiteral("STOP"))
            WindowButton(form, "ContinousSweep")->click();
    }
}

} // namespace
