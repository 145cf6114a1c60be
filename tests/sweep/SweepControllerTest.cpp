/*
 * Drives the sweep controller through sequences of button clicks, scan ends, timer ticks and
 * failures, and checks what it asks for in return. The calls hand back a SweepEffects with command
 * texts, an optional scan, display values and a message; the tests play the device by reporting
 * the end or loss of a scan in flight. The controller works on the fixture's trace store and reads
 * the settings passed with each call, so tests edit them between calls. A start whose point count
 * differs from the trace waits for timer2_Tick, which rebuilds the trace and then starts.
 */
#include "sweep/SweepController.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using QV::Decimal;
using QV::SweepEffects;

// Flattens the effects into one list that can be compared as a whole. The scan is kept apart from
// the command texts and goes last, because it follows the setup commands.
std::vector<std::string> Commands(const SweepEffects &e)
{
    std::vector<std::string> out;
    for (const QString &c : e.commands)
        out.push_back(c.toStdString());
    // Without a scan no scanraw line appears, so a comparison also proves that none was requested.
    if (e.scan)
        out.push_back("scanraw " + std::to_string(e.scan->startHz) + ' ' + std::to_string(e.scan->stopHz) +
                      ' ' + std::to_string(e.scan->points));
    return out;
}

using Lines = std::vector<std::string>;

// The default center of 150 MHz and span of 300 MHz give a scan from 0 to 300,000,000 Hz.
const Lines defaultStart{"attenuate auto", "pause", "rbw auto", "scanraw 0 300000000 300"};

// A 300-point trace (as after start-up) and the controller the window drives.
class SweepControllerTest : public testing::Test {
protected:
    // The trace must already have the default 300 points, or the first start in each test would be
    // put off to the timer.
    SweepControllerTest() { store.SetPoints(300, 0, 20'000'000, false); }

    // Applies the preset the way the window does, with the window's change handlers.
    void apply(const std::vector<QV::PresetChange> &changes, SweepEffects &start)
    {
        using C = QV::PresetChange::Control;
        // Order matters: the start entry reads the settings as they stand when it is reached, so
        // changes listed after it would miss that start.
        for (const QV::PresetChange &change : changes) {
            switch (change.control) {
            case C::mPointsBoxText:
                settings.points = std::get<QString>(change.value);
                break;
            case C::averageBoxText:
                // A fresh start is marked only when averaging really changes, whereas the span and
                // center entries below mark one each time.
                if (settings.averaging != 0)
                    controller.markFreshStart();
                settings.averaging = 0;
                break;
            case C::rbwBoxIndex:
                settings.rbw = QV::BandwidthAt(std::get<int>(change.value));
                break;
            case C::maxLevel:
                settings.maxLevel = std::get<int>(change.value);
                break;
            case C::minLevel:
                settings.minLevel = std::get<int>(change.value);
                break;
            case C::attenuatorBoxText:
                settings.attenuator = std::get<QString>(change.value);
                break;
            case C::logScaleBox:
                settings.logarithmic = std::get<bool>(change.value);
                break;
            case C::spanFreqBox:
                settings.span = std::get<Decimal>(change.value);
                controller.markFreshStart();
                break;
            case C::centerFreqBox:
                settings.center = std::get<Decimal>(change.value);
                controller.markFreshStart();
                break;
            case C::StartContinuousRun:
                start = controller.RunContinuous(settings);
                break;
            // Controls without a counterpart in the settings, such as the speed box, are skipped
            // here and have to be checked in the change list itself.
            default:
                break;
            }
        }
    }

    // Must be declared before the controller, which is built on it; members are constructed in
    // this order and destroyed in reverse.
    QV::TraceStore store;
    QV::SweepController controller{store};
    QV::SweepSettings settings;
};

TEST_F(SweepControllerTest, SweepStartSendsItsCommandsInOrder)
{
    const SweepEffects e = controller.StartSweep(0, settings);
    EXPECT_EQ(Commands(e), defaultStart);
    EXPECT_EQ(controller.minFreq, 0);
    EXPECT_EQ(controller.maxFreq, 300'000'000);
    EXPECT_EQ(controller.centerFreq, 150'000'000);
    EXPECT_EQ(store.measurement, 0);
    ASSERT_TRUE(e.display.has_value());
    // The text is the distance between points: 300 MHz over 300 points is 1,000,000 Hz, shown as
    // 1000kHz.
    EXPECT_EQ(e.display->vbwText.toStdString(), "1000kHz");
    EXPECT_EQ(e.display->centerStep, Decimal::exact(30));
    // The count covers scans requested whose end or loss has not been reported yet.
    EXPECT_EQ(controller.scansInFlight(), 1);
}

TEST_F(SweepControllerTest, BandwidthAttenuatorAndOscillatorsTakeTheirPlaces)
{
    const std::pair<int, const char *> rbw[] = {{0, "rbw auto"}, {1, "rbw 3"}, {2, "rbw 10"}, {6, "rbw 600"}};
    for (const auto &[index, command] : rbw) {
        settings.rbw = QV::BandwidthAt(index);
        // Entry 2 is the bandwidth only while no oscillator is on, since an oscillator pair goes
        // between attenuate and pause and moves it back.
        EXPECT_EQ(Commands(controller.StartSweep(0, settings))[2], command) << index;
    }
    settings.rbw = QV::BandwidthAt(2);
    settings.attenuator = QStringLiteral("10");
    settings.oscillators.sigGen1LOBox = QStringLiteral("2");
    settings.oscillators.sigGen1Box = Decimal::exact(433'800'000);
    settings.oscillators.corrections[2] = Decimal::exact(1000);
    EXPECT_EQ(Commands(controller.StartSweep(0, settings)),
              (Lines{"attenuate 10", "v 2", "o 433800433", "pause", "rbw 10", "scanraw 0 300000000 300"}));
}

TEST_F(SweepControllerTest, VbwShowsThePointStep)
{
    struct Case {
        int span;
        const char *points;
        const char *text;
    };
    // The step is cut to whole units: 1 MHz over 300 points is 3333 Hz and shows as 3kHz. Exactly
    // 1000 Hz still shows in Hz, so the change of unit lies above it.
    const Case cases[] = {{300'000'000, "300", "1000kHz"}, {200'000'000, "1000", "200kHz"},
                          {1'000'000, "300", "3kHz"},      {300'000, "300", "1000Hz"},
                          {100'000, "300", "333Hz"},       {0, "300", "0Hz"}};
    for (const Case &c : cases) {
        // Resizing the trace to the case's point count lets the start go ahead at once; a mismatch
        // would defer it and leave no display values to check.
        store.SetPoints(QString::fromLatin1(c.points).toInt(), 0, 1, false);
        settings.points = QString::fromLatin1(c.points);
        // Six decimals turn the Hz number into MHz, so 300,000 becomes 0.3.
        settings.span = Decimal::exact(c.span, 6);
        const SweepEffects e = controller.StartSweep(0, settings);
        ASSERT_TRUE(e.display.has_value()) << c.text;
        EXPECT_EQ(e.display->vbwText.toStdString(), c.text);
    }
}

TEST_F(SweepControllerTest, SingleSweepEnablesSingleAndResumesAtItsEnd)
{
    SweepEffects e = controller.SingleSweep_Click(settings);
    EXPECT_FALSE(controller.singleEnabled());
    EXPECT_EQ(Commands(e), defaultStart);
    int peakSearches = 0;
    // The peak search is passed in as a callback that runs once when the scan ends; returning true
    // reports success, so the normal end of the sweep follows.
    e = controller.dataEnd(settings, [&] {
        ++peakSearches;
        return true;
    });
    EXPECT_EQ(peakSearches, 1);
    EXPECT_TRUE(controller.singleEnabled());
    // Nothing follows a single sweep, so its end releases the device that the start had paused.
    EXPECT_EQ(Commands(e), Lines{"resume"});
    EXPECT_EQ(controller.scansInFlight(), 0);
}

TEST_F(SweepControllerTest, RunChainsUntilStopThenResumes)
{
    SweepEffects e = controller.ContinousSweep_Click(settings);
    EXPECT_TRUE(controller.running());
    EXPECT_EQ(Commands(e), defaultStart);
    for (int sweep = 0; sweep < 3; ++sweep) {
        settings.span = Decimal::exact(100 + sweep); // each chained start reads the settings of its moment
        e = controller.dataEnd(settings);
        ASSERT_EQ(Commands(e).size(), 4u);
        // Half the span in Hz is 500,000 per MHz, so a span of 101 MHz gives 150,000,000 minus and
        // plus 50,500,000.
        EXPECT_EQ(Commands(e).back(), "scanraw " + std::to_string(150'000'000 - (100 + sweep) * 500'000) +
                                          " " + std::to_string(150'000'000 + (100 + sweep) * 500'000) +
                                          " 300");
        EXPECT_TRUE(controller.singleEnabled());
    }
    // A click during a run stops it. The scan in flight is left to finish, so this call sends only
    // version, and resume waits for the end of that scan.
    e = controller.ContinousSweep_Click(settings);
    EXPECT_EQ(Commands(e), Lines{"version"});
    EXPECT_FALSE(controller.running());
    EXPECT_EQ(controller.continous, 0);
    e = controller.dataEnd(settings);
    EXPECT_EQ(Commands(e), Lines{"resume"});
    EXPECT_TRUE(controller.singleEnabled());
}

TEST_F(SweepControllerTest, SingleDuringARunQueuesBehindTheScanAndTheChainGoesOn)
{
    controller.ContinousSweep_Click(settings);
    SweepEffects e = controller.SingleSweep_Click(settings);
    EXPECT_EQ(Commands(e), defaultStart); // queued behind the scan in flight
    EXPECT_EQ(controller.scansInFlight(), 2);
    e = controller.dataEnd(settings);
    // One scan is still in flight after this end, so neither a new start nor a resume is sent. The
    // run chains again only once the count has dropped to zero.
    EXPECT_TRUE(e.commands.empty()); // the queued start continues the run
    EXPECT_FALSE(controller.singleEnabled());
    e = controller.dataEnd(settings);
    EXPECT_EQ(Commands(e), defaultStart);
    EXPECT_EQ(controller.scansInFlight(), 1);
}

TEST_F(SweepControllerTest, StopWithTwoScansQueuedResumesOnlyAfterTheLast)
{
    controller.ContinousSweep_Click(settings);
    controller.ContinousSweep_Click(settings); // STOP
    controller.ContinousSweep_Click(settings); // Run again before the first scan ended
    // Stopping does not take back a requested scan, so the second Run adds to the first and two
    // ends must arrive before resume may be sent.
    EXPECT_EQ(controller.scansInFlight(), 2);
    controller.ContinousSweep_Click(settings); // STOP
    EXPECT_TRUE(controller.dataEnd(settings).commands.empty());
    const SweepEffects e = controller.dataEnd(settings);
    EXPECT_EQ(Commands(e), Lines{"resume"});
    EXPECT_TRUE(controller.singleEnabled());
}

TEST_F(SweepControllerTest, PointCountChangeDuringARunContinuesWithoutResume)
{
    controller.ContinousSweep_Click(settings);
    // Leading spaces in the point box are accepted, and the text reads as 1000.
    settings.points = QStringLiteral("  1000");
    SweepEffects e = controller.dataEnd(settings);
    // The trace still has 300 points, so the next start is put off to the timer. No resume is
    // sent, because the run is still going.
    EXPECT_TRUE(e.commands.empty());
    EXPECT_EQ(controller.timerTick, 1);
    // Set beforehand so that the check below can show that a rebuild hides the stored trace.
    store.Storage.visible = true;
    e = controller.timer2_Tick(settings);
    EXPECT_TRUE(e.traceRebuilt);
    EXPECT_EQ(store.size(), 1000);
    EXPECT_FALSE(store.Storage.visible);
    EXPECT_EQ(controller.timerTick, 0);
    EXPECT_EQ(Commands(e), (Lines{"attenuate auto", "pause", "rbw auto", "scanraw 0 300000000 1000"}));
    EXPECT_EQ(controller.precharging(), 1);
    // The first tick used up the request, so another tick must not start a second scan.
    EXPECT_TRUE(controller.timer2_Tick(settings).commands.empty());
}

TEST_F(SweepControllerTest, FreshStartIsWrittenRawOnceThenAccumulates)
{
    settings.averaging = 4;
    controller.StartSweep(1, settings);
    // The context describes the oldest scan in flight, not the latest start. The first start of a
    // new controller counts as fresh.
    EXPECT_TRUE(controller.accumulationContext(false, false, 4).precharging);
    controller.dataEnd(settings);
    controller.StartSweep(1, settings);
    EXPECT_FALSE(controller.accumulationContext(false, false, 4).precharging);

    // A change marks only the next start; the scan in flight keeps its own flag and range.
    controller.precharge = 0;
    controller.markFreshStart();
    EXPECT_EQ(controller.precharge, 1);
    // With a 300 MHz span this moves the start to 350 MHz. The context keeps reporting 0 until
    // dataEnd retires the older scan and the queued one takes its place.
    settings.center = Decimal::exact(500);
    controller.StartSweep(1, settings); // queued behind the scan in flight
    EXPECT_FALSE(controller.accumulationContext(false, false, 4).precharging);
    EXPECT_EQ(controller.accumulationContext(false, false, 4).minFreq, 0);
    controller.dataEnd(settings);
    const QV::AccumulationContext next = controller.accumulationContext(false, false, 4);
    EXPECT_TRUE(next.precharging);
    EXPECT_EQ(next.minFreq, 350'000'000);
    EXPECT_EQ(next.averaging, 4);
}

TEST_F(SweepControllerTest, AutoSettingsPresetDefersItsStartUntilTheTraceHasThousandPoints)
{
    // These values differ from the preset's results, so the checks below can tell whether the
    // preset was applied.
    settings.averaging = -2;
    settings.logarithmic = true;
    settings.attenuator = QStringLiteral("20");
    settings.maxLevel = -10;
    const auto changes = controller.autoAttenuate_Click(settings);
    const auto speed = std::find_if(changes.begin(), changes.end(), [](const QV::PresetChange &c) {
        return c.control == QV::PresetChange::Control::speedBoxValue;
    });
    // Stops the test before the end iterator could be dereferenced.
    ASSERT_NE(speed, changes.end());
    EXPECT_EQ(std::get<int>(speed->value), 10);
    // The start has to be the last change, since it reads the values set by the ones before it.
    ASSERT_EQ(changes.back().control, QV::PresetChange::Control::StartContinuousRun);
    SweepEffects e;
    apply(changes, e);
    // Span and center carry the extra half Hz of the conversion helpers. It vanishes when they are
    // read back as whole Hz, so the scan runs from 0 to exactly 200,000,000.
    EXPECT_EQ(settings.span, Decimal::exact(2000000005, 7));
    EXPECT_EQ(settings.center, Decimal::exact(1000000005, 7));
    EXPECT_TRUE(controller.running());
    // The preset asks for 1000 points while the trace has 300, so the run counts as on although
    // nothing has been sent yet.
    EXPECT_TRUE(e.commands.empty());
    EXPECT_EQ(controller.timerTick, 1);
    e = controller.timer2_Tick(settings);
    EXPECT_EQ(Commands(e), (Lines{"attenuate auto", "pause", "rbw auto", "scanraw 0 200000000 1000"}));
    EXPECT_EQ(settings.averaging, 0);
    ASSERT_TRUE(e.display.has_value());
    EXPECT_FALSE(e.display->xLogarithmic);
    EXPECT_EQ(e.display->yMaximum, 0);
    EXPECT_EQ(e.display->yMinimum, -120);
    EXPECT_EQ(controller.precharging(), 1);
    EXPECT_TRUE(controller.running());
}

TEST_F(SweepControllerTest, RefusedStartsLeaveTheButtonsUsable)
{
    struct Case {
        const char *points;
        int averageIndex;
        int rbwIndex;
        const char *oscillator;
    };
    // The rows cover point texts that are no positive whole number, point counts that are too
    // large, an average or bandwidth index without an entry, and an oscillator text that is no
    // number. The last two point counts still parse as int, so only a limit can stop them.
    const Case cases[] = {{"0", 0, 0, "-1"},         {"-5", 0, 0, "-1"},        {"abc", 0, 0, "-1"},
                          {"", 0, 0, "-1"},          {"12.5", 0, 0, "-1"},      {"300", -1, 0, "-1"},
                          {"300", 0, -1, "-1"},      {"300", 0, 0, "x"},        {"100001", 0, 0, "-1"},
                          {"999999999", 0, 0, "-1"}, {"2147483647", 0, 0, "-1"}};
    for (const Case &c : cases) {
        settings.points = QString::fromLatin1(c.points);
        settings.averaging = QV::AveragingAt(c.averageIndex);
        settings.rbw = QV::BandwidthAt(c.rbwIndex);
        settings.oscillators.trackingLOBox = QString::fromLatin1(c.oscillator);
        // One controller serves all cases and both buttons, so state left behind by a refusal
        // would show up in a later pass.
        for (bool run : {false, true}) {
            SweepEffects e =
                run ? controller.ContinousSweep_Click(settings) : controller.SingleSweep_Click(settings);
            EXPECT_TRUE(e.commands.empty()) << c.points;
            EXPECT_FALSE(e.scan.has_value()) << c.points;
            ASSERT_TRUE(e.message.has_value()) << c.points;
            EXPECT_FALSE(e.message->text.isEmpty());
            EXPECT_FALSE(controller.running());
            EXPECT_TRUE(controller.singleEnabled());
            EXPECT_FALSE(controller.running());
            // A refused point count must not leave a deferred start behind, although it differs
            // from the size of the trace.
            EXPECT_EQ(controller.timerTick, 0);
            EXPECT_EQ(controller.scansInFlight(), 0);
        }
    }
}

TEST_F(SweepControllerTest, FailureWhileChainingReturnsToRun)
{
    controller.ContinousSweep_Click(settings);
    settings.points = QStringLiteral("many");
    // The end of a scan in a run tries to start the next one. That start is refused for its point
    // text, which ends the run with a message instead of retrying.
    const SweepEffects e = controller.dataEnd(settings);
    EXPECT_TRUE(e.commands.empty());
    EXPECT_TRUE(e.message.has_value());
    EXPECT_FALSE(controller.running());
    EXPECT_TRUE(controller.singleEnabled());
}

TEST_F(SweepControllerTest, FailedDeferredRestartIsReportedOnce)
{
    settings.points = QStringLiteral("1000");
    controller.SingleSweep_Click(settings);
    EXPECT_EQ(controller.timerTick, 1);
    // The tick reads the settings of its own moment, so a box edited after the click can still
    // make the deferred start fail.
    settings.points = QStringLiteral("1000x");
    SweepEffects e = controller.timer2_Tick(settings);
    EXPECT_TRUE(e.message.has_value());
    EXPECT_TRUE(controller.singleEnabled());
    // The failed start leaves the old trace in place instead of resizing it first.
    EXPECT_EQ(store.size(), 300);
    e = controller.timer2_Tick(settings);
    // A failed attempt uses up the request as well; otherwise each tick would repeat the message.
    EXPECT_FALSE(e.message.has_value());
}

TEST_F(SweepControllerTest, LostScanEndsTheRunAndFreesSingle)
{
    controller.ContinousSweep_Click(settings);
    controller.SingleSweep_Click(settings);
    // A lost scan ends the run at once but removes only one of the two scans in flight, so Single
    // has to wait for the other.
    SweepEffects e = controller.scanFailed();
    EXPECT_FALSE(controller.running());
    EXPECT_FALSE(controller.singleEnabled()); // the queued scan still ends
    e = controller.dataEnd(settings);
    EXPECT_EQ(Commands(e), Lines{"resume"});
    EXPECT_TRUE(controller.singleEnabled());

    controller.SingleSweep_Click(settings);
    e = controller.scanFailed();
    EXPECT_TRUE(controller.singleEnabled());
    // Losing the last scan frees the button without sending resume, unlike a regular end.
    EXPECT_TRUE(e.commands.empty());
}

TEST_F(SweepControllerTest, UnansweredScanLeavesARunGoingAndEndsASingle)
{
    controller.ContinousSweep_Click(settings);
    // An unanswered scan is handled like a finished one: it leaves the count and the run starts
    // its next sweep, so the count is 1 again.
    SweepEffects e = controller.scanUnanswered(settings);
    EXPECT_TRUE(e.scan.has_value()) << "the run's next sweep";
    EXPECT_TRUE(controller.running());
    EXPECT_EQ(controller.scansInFlight(), 1);
    controller.ContinousSweep_Click(settings); // STOP
    e = controller.scanUnanswered(settings);
    EXPECT_FALSE(e.scan.has_value());
    EXPECT_TRUE(controller.singleEnabled());

    controller.SingleSweep_Click(settings);
    e = controller.scanUnanswered(settings);
    EXPECT_FALSE(e.scan.has_value());
    EXPECT_FALSE(controller.running());
    EXPECT_TRUE(controller.singleEnabled());
    EXPECT_EQ(controller.scansInFlight(), 0);
}

TEST_F(SweepControllerTest, FailedPeakSearchEndsTheRunEvenWithAStartQueued)
{
    const auto failedSearch = [] { return false; };
    controller.ContinousSweep_Click(settings);
    controller.SingleSweep_Click(settings); // queued behind the run's scan
    // The failed search ends the run even though another scan is queued, but that scan stays in
    // the count until its own end is reported.
    SweepEffects e = controller.dataEnd(settings, failedSearch);
    EXPECT_FALSE(controller.running());
    EXPECT_FALSE(controller.running());
    EXPECT_FALSE(e.scan.has_value());
    EXPECT_FALSE(controller.singleEnabled()); // the queued scan still ends
    // The queued scan's end neither chains a sweep the button no longer shows nor keeps Single off.
    e = controller.dataEnd(settings);
    EXPECT_FALSE(e.scan.has_value());
    EXPECT_EQ(Commands(e), Lines{"resume"});
    EXPECT_TRUE(controller.singleEnabled());
    EXPECT_EQ(controller.scansInFlight(), 0);
}

TEST_F(SweepControllerTest, TrackingFollowsTheFirstIFOfTheStart)
{
    settings.oscillators.trackingLOBox = QStringLiteral("4");
    settings.oscillators.trackingBox = Decimal::exact(-10'700'000);
    settings.firstIF = 433'800'000;
    // Entry 2 is the set line here, after attenuate and the select line. The first IF of 433.8 MHz
    // plus the -10.7 MHz offset gives 423.1 MHz.
    EXPECT_EQ(Commands(controller.StartSweep(0, settings))[2], "o 423100000");
}

TEST_F(SweepControllerTest, ReconnectSendsTheStartsSettingsWithoutPauseOrScan)
{
    const struct {
        std::optional<int> rbwIndex; // nullopt: no entry
        const char *rbw;
    } cases[] = {{0, "rbw auto"}, {3, "rbw 30"}, {std::nullopt, "rbw auto"}};
    settings.attenuator = QStringLiteral("10");
    settings.oscillators.sigGen1LOBox = QStringLiteral("2");
    settings.oscillators.sigGen1Box = Decimal::exact(433'800'000);
    settings.oscillators.trackingLOBox = QStringLiteral("4");
    settings.oscillators.directCheck = true;
    settings.center = Decimal::exact(100);
    // This start fixes the center that reconnectCommands uses later; the direct tracking line
    // repeats it as 100,000,000 Hz.
    controller.StartSweep(0, settings);
    settings.center = Decimal::exact(200); // not yet swept: the reconnect keeps the last start's center
    for (const auto &c : cases) {
        // Without a bandwidth entry a reconnect falls back to rbw auto, whereas a start with the
        // same setting is refused.
        settings.rbw = c.rbwIndex ? QV::BandwidthAt(*c.rbwIndex) : std::nullopt;
        EXPECT_EQ(controller.reconnectCommands(settings),
                  (std::vector<QString>{QStringLiteral("attenuate 10"), QStringLiteral("v 4"),
                                        QStringLiteral("o 100000000"), QStringLiteral("v 2"),
                                        QStringLiteral("o 433800000"), QString::fromLatin1(c.rbw)}));
    }
}

} // namespace
