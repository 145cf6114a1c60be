#include "../ui/window/WindowWidgets.h"
#include "WindowHarness.h"

#include "device/AnalyzerLink.h"
#include "storage/SettingsCodec.h"
#include "ui/chart/SpectrumChart.h"
#include "ui/controls/ComboBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

namespace {

using namespace QV;
using namespace QV::e2e;

const QString kSendError = QStringLiteral("Error sending command to Rodedu");

enum class Port { Sim, Link, Missing };

// One way the analyzer or the line misbehaves. Every case starts its own simulator and window,
// provokes the fault, and then requires a responsive window (and, where the analyzer can still
// answer, a working "Single").
struct FaultCase {
    const char *name;
    QStringList simFlags; // "{link}" stands for the test's link path
    Port port = Port::Sim;
    bool settingsNamePort = false; // a last-settings file naming the simulator's port exists at start
    std::function<void(WindowHarness &)> provoke;
    bool followingSingleWorks = true;
};

void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

class FaultTable : public WindowHarness, public ::testing::WithParamInterface<FaultCase> {};

// Messages other than the first start's missing last-settings file.
QStringList faultMessages(const WindowHarness &h)
{
    QStringList texts;
    for (const UserMessage &m : h.shown_) {
        if (m.caption != QStringLiteral("Error in reading configuration"))
            texts << m.caption + QStringLiteral(": ") + m.text;
    }
    return texts;
}

void unpluggedDuringRun(WindowHarness &h)
{
    Form1 &form = *h.form_;
    WindowButton(form, "ContinousSweep")->click();
    // The line goes away within the first sweeps and comes back on the same path half a second
    // later: the run goes on by itself, with no box, and with a fresh start after the gap.
    ASSERT_TRUE(h.waitSweeps(8)) << "the run did not go on after the analyzer came back";
    EXPECT_EQ(WindowButton(form, "ContinousSweep")->text(), QStringLiteral("STOP"));
    EXPECT_TRUE(faultMessages(h).isEmpty()) << faultMessages(h).join(QLatin1Char('\n')).toStdString();
    WindowButton(form, "ContinousSweep")->click();
    ASSERT_TRUE(WaitFor([&] { return WindowButton(form, "SingleSweep")->isEnabled(); }));
}

void stallMidSweep(WindowHarness &h)
{
    Form1 &form = *h.form_;
    WindowButton(form, "ContinousSweep")->click();
    ASSERT_TRUE(
        WaitFor([&] { return ReceivedCommands(h.simLog()).filter(QStringLiteral("scanraw")).size() > 0; }));
    EXPECT_TRUE(h.responsive());
    EXPECT_EQ(h.sweepsEnded_, 0) << "a stalled reply never reaches its sweep end";
    WindowButton(form, "ContinousSweep")->click();
    EXPECT_EQ(WindowButton(form, "ContinousSweep")->text(), QStringLiteral("Run"));
    EXPECT_TRUE(WaitFor([&] { return WindowButton(form, "SingleSweep")->isEnabled(); }));
    // Every reply stops after 600 bytes, so the next sweep is one that fits.
    form.control<ComboBox>(QStringLiteral("mPointsBox"))->setText(QStringLiteral("    100"));
}

void silentAnalyzer(WindowHarness &h)
{
    Form1 &form = *h.form_;
    WindowButton(form, "SingleSweep")->click();
    ASSERT_TRUE(
        WaitFor([&] { return ReceivedCommands(h.simLog()).filter(QStringLiteral("scanraw")).size() > 0; }));
    EXPECT_TRUE(h.responsive());
    EXPECT_FALSE(form.chart()->title().isEmpty());
    // A run against silence can still be stopped.
    WindowButton(form, "ContinousSweep")->click();
    EXPECT_TRUE(h.responsive());
    WindowButton(form, "ContinousSweep")->click();
    EXPECT_EQ(WindowButton(form, "ContinousSweep")->text(), QStringLiteral("Run"));
    // The scan that never got a byte ends after its grace, with one message, and frees "Single".
    ASSERT_TRUE(WaitFor([&] { return WindowButton(form, "SingleSweep")->isEnabled(); }));
    // One for each press that posted a scan: the Single and the run's start behind it.
    ASSERT_TRUE(WaitFor([&] { return !form.session().sweeping(); }));
    EXPECT_EQ(h.countMessages(QStringLiteral("No answer from the Rodedu")), 2)
        << faultMessages(h).join(QLatin1Char('\n')).toStdString();
}

void noAnalyzer(WindowHarness &h)
{
    Form1 &form = *h.form_;
    int commands = 0;
    QObject::connect(&form.session().device(), &AnalyzerLink::commandLogged, &form,
                     [&commands] { ++commands; });
    WindowButton(form, "SingleSweep")->click();
    // The start's scan ends as failed, so "Single" comes back instead of staying off for good.
    ASSERT_TRUE(WaitFor([&] { return WindowButton(form, "SingleSweep")->isEnabled(); }, kShortTimeoutMs));
    QTest::qWait(300);
    // attenuate, pause, rbw, scanraw all failed, but one press shows its message once.
    EXPECT_EQ(commands, 4);
    EXPECT_EQ(h.countMessages(kSendError), 1) << h.messageTexts().join(QLatin1Char('\n')).toStdString();
    for (const UserMessage &m : h.shown_) {
        if (m.text == kSendError) {
            EXPECT_EQ(m.caption, QStringLiteral("Error"));
        }
    }
    EXPECT_TRUE(form.chart()->title().startsWith(QStringLiteral("NOT CONNECTED ")))
        << form.chart()->title().toStdString();
    // Still usable: a run can be started and stopped, one message for each press.
    WindowButton(form, "ContinousSweep")->click();
    WindowButton(form, "ContinousSweep")->click();
    EXPECT_EQ(WindowButton(form, "ContinousSweep")->text(), QStringLiteral("Run"));
    EXPECT_TRUE(WaitFor([&] { return h.countMessages(kSendError) >= 3; }, kShortTimeoutMs))
        << "one for the run's start and one for \"version\"";
    QTest::qWait(300);
    EXPECT_EQ(h.countMessages(kSendError), 3);
}

// A slow analyzer (narrow bandwidth, many points): STOP waits for the sweep in flight, which still
// gets its peak search and its "resume".
void slowAnalyzerStop(WindowHarness &h)
{
    Form1 &form = *h.form_;
    form.control<ComboBox>(QStringLiteral("mPointsBox"))->setText(QStringLiteral("    100"));
    form.session().timer2_Tick();
    WindowButton(form, "ContinousSweep")->click();
    ASSERT_TRUE(WaitFor([&] {
        return form.session().trace().measurement > 10 && form.session().trace().measurement < 90;
    })) << "readings did not arrive";
    WindowButton(form, "ContinousSweep")->click(); // STOP while readings are 33 ms apart
    EXPECT_EQ(WindowButton(form, "ContinousSweep")->text(), QStringLiteral("Run"));
    ASSERT_TRUE(h.waitSweeps(1));
    ASSERT_TRUE(WaitFor([&] { return lastCommand(h.simLog()) == QStringLiteral("resume"); }));
    const std::vector<SimEvent> log = h.simLog();
    // The cut-off sweep was not cut: its "}" came before "version" and "resume" reached the analyzer.
    qsizetype sweepEnd = -1, version = -1;
    for (qsizetype i = 0; i < static_cast<qsizetype>(log.size()); ++i) {
        if (log[i].sweepEnd && sweepEnd < 0)
            sweepEnd = i;
        if (log[i].line == QStringLiteral("version"))
            version = i;
    }
    EXPECT_GE(sweepEnd, 0);
    EXPECT_GT(version, sweepEnd);
    EXPECT_EQ(ReceivedCommands(log).filter(QStringLiteral("scanraw")).size(), 1);
    EXPECT_GE(form.session().trace().ps[0], 0) << "the sweep's peak search ran";
    EXPECT_TRUE(WaitFor([&] { return !form.chart()->markerLabels().isEmpty(); }))
        << "and its markers are drawn";
    EXPECT_TRUE(faultMessages(h).isEmpty()) << faultMessages(h).join(QLatin1Char('\n')).toStdString();
}

void probeRejected(WindowHarness &h)
{
    ASSERT_TRUE(WaitFor([&] { return h.dialogsRequested_ > 0; }, kShortTimeoutMs));
    const QStringList messages = faultMessages(h);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error: No Rodedu found")});
    EXPECT_EQ(h.dialogsRequested_, 1);
}

void shortCapture(WindowHarness &h)
{
    Form1 &form = *h.form_;
    WindowWidget<QTabWidget>(form, "tabControl1")->setCurrentIndex(2);
    WindowButton(form, "captureButton")->click();
    EXPECT_FALSE(WindowButton(form, "captureButton")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return WindowButton(form, "captureButton")->isEnabled(); }));
    // What came is shown, and the message says how much that was.
    const QImage image = WindowWidget<QLabel>(form, "captureBox")->pixmap().toImage();
    ASSERT_EQ(image.size(), QSize(320, 240));
    EXPECT_EQ(faultMessages(h), QStringList{QStringLiteral(
                                    "Capture Error: Incomplete screen capture (1,000 of 153,600 bytes)")});
}

// Readings fed through the window's own path, as the serial thread delivers them.
void feedReadings(WindowHarness &h, int readings)
{
    Form1 &form = *h.form_;
    ASSERT_TRUE(h.singleSweep());
    const std::vector<TracePoint> before = form.session().trace().Measurement.points;
    ScanBatch batch{ScanEvent{ScanEvent::Kind::SweepStart, 0.0}};
    for (int i = 0; i < readings; ++i)
        batch.push_back(ScanEvent{ScanEvent::Kind::Level, -1.0 - i * 0.001});
    batch.push_back(ScanEvent{ScanEvent::Kind::SweepEnd, 0.0});
    const int ended = h.sweepsEnded_;
    emit form.session().device().scanBatch(batch);
    ASSERT_TRUE(WaitFor([&] { return h.sweepsEnded_ > ended; }, kShortTimeoutMs));

    const auto &after = form.session().trace().Measurement.points;
    ASSERT_EQ(after.size(), before.size()) << "extra readings never grow the trace";
    for (std::size_t i = 0; i < after.size(); ++i) {
        const double expected =
            static_cast<int>(i) < readings ? -1.0 - static_cast<double>(i) * 0.001 : before[i].y;
        EXPECT_DOUBLE_EQ(after[i].y, expected) << "point " << i;
        EXPECT_DOUBLE_EQ(after[i].x, before[i].x) << "point " << i;
    }
    EXPECT_TRUE(WindowButton(form, "SingleSweep")->isEnabled());
}

void pointCountChangedMidRun(WindowHarness &h)
{
    Form1 &form = *h.form_;
    WindowButton(form, "ContinousSweep")->click();
    ASSERT_TRUE(h.waitSweeps(1));
    form.control<ComboBox>(QStringLiteral("mPointsBox"))->setText(QStringLiteral("  1000"));
    ASSERT_TRUE(WaitFor(
        [&] { return ReceivedCommands(h.simLog()).contains(QStringLiteral("scanraw 0 300000000 1000")); }));
    ASSERT_TRUE(h.waitSweeps(2));
    EXPECT_EQ(WindowButton(form, "ContinousSweep")->text(), QStringLiteral("STOP"));
    EXPECT_EQ(form.session().trace().size(), 1000);
    // Every sweep repeats the same exact levels, so the trace matches even while the next one fills.
    h.expectTraceMatchesScene("default");
    WindowButton(form, "ContinousSweep")->click();
    ASSERT_TRUE(WaitFor([&] { return lastCommand(h.simLog()) == QStringLiteral("resume"); }));
    const QStringList commands = ReceivedCommands(h.simLog());
    EXPECT_EQ(commands.count(QStringLiteral("resume")), 1) << "the run went on without a resume in between";
}

const FaultCase kCases[] = {
    {"UnpluggedDuringRun",
     {"--hangup-after", "4000", "--link", "{link}", "--back-after", "500"},
     Port::Link,
     false,
     unpluggedDuringRun},
    {"StallMidSweep", {"--stall-after", "600"}, Port::Sim, false, stallMidSweep},
    {"GarbageBeforeAnswers",
     {"--garbage", "16"},
     Port::Sim,
     false,
     [](WindowHarness &h) {
         ASSERT_TRUE(h.singleSweep());
         h.expectTraceMatchesScene("default");
         EXPECT_TRUE(faultMessages(h).isEmpty());
     }},
    {"SilentAnalyzer", {"--silent"}, Port::Sim, false, silentAnalyzer, false},
    {"NoAnalyzer", {}, Port::Missing, false, noAnalyzer, false},
    {"InfoWithoutIdentification", {"--no-id"}, Port::Sim, true, probeRejected, false},
    {"InfoTooLate", {"--info-delay", "150"}, Port::Sim, true, probeRejected, false},
    {"ShortCapture", {"--short-capture", "1000"}, Port::Sim, false, shortCapture},
    {"FewerReadingsThanPoints", {}, Port::Sim, false, [](WindowHarness &h) { feedReadings(h, 100); }},
    {"MoreReadingsThanPoints", {}, Port::Sim, false, [](WindowHarness &h) { feedReadings(h, 450); }},
    {"PointCountChangedMidRun", {}, Port::Sim, false, pointCountChangedMidRun},
    {"SlowAnalyzerStop", {"--points-per-second", "30"}, Port::Sim, false, slowAnalyzerStop, false},
};

TEST_P(FaultTable, WindowSurvivesAndRecovers)
{
    const FaultCase &c = GetParam();
    const QString link = tempPath(QStringLiteral("link"));
    QString port = tempPath(QStringLiteral("no-such-port"));
    if (c.port != Port::Missing) {
        QStringList flags = c.simFlags;
        flags.replaceInStrings(QStringLiteral("{link}"), link);
        startSim(flags);
        port = c.port == Port::Link ? link : sim_->path();
    }
    if (c.settingsNamePort) {
        SettingsRecord record;
        record.portName = port;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(lastSettingsPath()).path()));
        ASSERT_TRUE(QV::WriteConfiguration(lastSettingsPath(), record).ok);
    }
    Form1 &form = startWindow(port);
    c.provoke(*this);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(responsive());
    // Whatever happened, the window is usable again: "Single" comes back and File/"Connect..." opens
    // the port dialog instead of refusing for a sweep that is no longer going on.
    ASSERT_TRUE(WaitFor([&] {
        return WindowButton(form, "SingleSweep")->isEnabled() && !form.session().sweeping();
    })) << "a sweep never ended";
    const int dialogs = dialogsRequested_;
    form.menuAction(QStringLiteral("connectToolStripMenuItem"))->trigger();
    EXPECT_EQ(dialogsRequested_, dialogs + 1) << messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(countMessages(QStringLiteral("Stop sweeping before changing the serial port")), 0);
    if (c.followingSingleWorks) {
        ASSERT_TRUE(singleSweep()) << "the next \"Single\" did not complete";
        expectTraceMatchesScene("default");
        EXPECT_FALSE(form.chart()->title().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase> &p) { return p.param.name; });

} // namespace
