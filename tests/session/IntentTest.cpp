/*
 * Presses the session's buttons and sends its other intents as a window or remote client would,
 * then checks what was refused, what was reported and which commands reached the analyzer. Most
 * suites are tables: a row names a situation, the fixture starts the simulator or takes a port
 * that cannot be opened, and the test acts and compares. Outgoing commands are compared after
 * drain(), whose own "info" marks the end of what was queued and so shows up in the expected
 * lists. The last tests check the preset, averaging and level range through the session's state.
 */
#include "SessionHarness.h"

#include "storage/SettingsCodec.h"

#include <functional>

namespace {

using namespace QV;
using namespace QV::sessiontest;

const QString kSendError = QStringLiteral("Error sending command to Rodedu");
const QString kStopFirst = QStringLiteral("Stop sweeping before changing the serial port");

// Run is also the STOP press when a run is already going on, because both go through the same
// click handler.
enum class Press { Single, Run };

void Click(Session &s, Press p)
{
    if (p == Press::Single)
        s.SingleSweep_Click();
    else
        s.ContinousSweep_Click();
}

// Joins the messages received so far into one text for the failure output of the checks.
std::string Texts(const RecordedSession &r)
{
    return r.messageTexts().join(QLatin1Char('\n')).toStdString();
}

// --- starts refused before anything goes out -----------------------------------------------------

struct RefusedStart {
    const char *name;
    // Kept as the text typed into the box, so that a row can also hold something that is not a
    // number.
    const char *points;
    Press press;
};

// GoogleTest finds this overload through the parameter's namespace and prints the row's name;
// without it, a failure would show the struct as raw bytes. The other row types below have one for
// the same reason.
void PrintTo(const RefusedStart &c, std::ostream *os)
{
    *os << c.name;
}

class RefusedStarts : public SessionHarness, public ::testing::WithParamInterface<RefusedStart> {};

TEST_P(RefusedStarts, EachPressIsRefusedOnceAndNothingReachesTheAnalyzer)
{
    startSim();
    RecordedSession &r = newSession();
    r.session.startUp(QString(), analyzerPort());
    (void)r.session.setChoice(&SessionState::mPointsBox, QString::fromLatin1(GetParam().points));
    // The second press shows that a refusal leaves nothing behind: it is refused again with
    // exactly one more message, and is not taken for the STOP of a run that did not start.
    for (int presses = 1; presses <= 2; ++presses) {
        Click(r.session, GetParam().press);
        ASSERT_EQ(static_cast<int>(r.messages.size()), presses) << Texts(r);
        EXPECT_EQ(r.messages.back().caption, QStringLiteral("Sweep not started"));
        EXPECT_FALSE(r.session.sweeping());
        EXPECT_FALSE(r.session.running());
        EXPECT_EQ(r.session.runCaption(), QStringLiteral("Run"));
        EXPECT_TRUE(r.session.singleEnabled());
    }
    EXPECT_TRUE(r.session.view().title.isEmpty()) << "a refused start shows no range";
    // The refused point count must not resize the trace, which still has its 300 points from
    // before.
    EXPECT_EQ(r.session.trace().size(), 300);
    // Has to come before received() is read: a command wrongly queued by a press would go out
    // ahead of drain's "info" and appear in the list.
    ASSERT_TRUE(drain(r));
    EXPECT_EQ(received(), QStringList{QStringLiteral("info")}) << "only the test's own command went out";
    EXPECT_EQ(static_cast<int>(r.messages.size()), 2) << Texts(r);
}

// 100001 is the first count over the limit. 999999999 still fits a 32-bit int, so that row is
// refused for its size and not because the number cannot be read.
INSTANTIATE_TEST_SUITE_P(SessionIntents, RefusedStarts,
                         ::testing::Values(RefusedStart{"OneOverTheLimitSingle", "100001", Press::Single},
                                           RefusedStart{"OneOverTheLimitRun", "100001", Press::Run},
                                           RefusedStart{"NineDigitsRun", "999999999", Press::Run},
                                           RefusedStart{"ZeroSingle", "0", Press::Single},
                                           RefusedStart{"NoNumberSingle", "many", Press::Single}),
                         [](const auto &row) { return std::string(row.param.name); });

// --- port changes refused only while a sweep is really going on ----------------------------------

struct SweepingCase {
    const char *name;
    bool analyzer; // the simulator's port; otherwise one that cannot be opened
    // Brings the session into the state under test and returns false if it was not reached in
    // time, which ends the test before anything is checked.
    std::function<bool(SessionHarness &, RecordedSession &)> reach;
    // Expected both of sweeping() and of the refusal, since the two must agree in every state.
    bool sweeping;
};

void PrintTo(const SweepingCase &c, std::ostream *os)
{
    *os << c.name;
}

class PortChangeRefusal : public SessionHarness, public ::testing::WithParamInterface<SweepingCase> {};

TEST_P(PortChangeRefusal, RefusedExactlyWhileSweeping)
{
    const SweepingCase &c = GetParam();
    if (c.analyzer)
        startSim();
    RecordedSession &r = newSession();
    r.session.startUp(QString(), c.analyzer ? analyzerPort() : missingPort());
    ASSERT_TRUE(c.reach(*this, r));
    EXPECT_EQ(r.session.sweeping(), c.sweeping);
    // The call both decides and reports: when it returns true it has also posted the "Stop
    // sweeping" message, which is counted next.
    EXPECT_EQ(r.session.refuseWhileSweeping(), c.sweeping);
    EXPECT_EQ(r.countMessages(kStopFirst), c.sweeping ? 1 : 0) << Texts(r);
}

bool Nothing(SessionHarness &, RecordedSession &)
{
    return true;
}

// Returns without letting events run. The port cannot be opened, but the failure has not been
// delivered yet, so the session must already count as sweeping from the press itself.
bool SinglePosted(SessionHarness &, RecordedSession &r)
{
    r.session.SingleSweep_Click();
    return true;
}

// Waits for two ended sweeps, so the run has gone past its first sweep and started again by
// itself. On a timeout it returns false.
bool RunGoingOn(SessionHarness &, RecordedSession &r)
{
    r.session.ContinousSweep_Click();
    return sweeptest::WaitForSignal(
        &r.session, &Session::sweepEnded, [&] { return r.sweepsEnded >= 2; }, kSweepTimeoutMs);
}

bool SingleEnded(SessionHarness &h, RecordedSession &r)
{
    return h.singleSweep(r);
}

// The second click is the STOP; waitIdle then lets the sweep under way finish, since the state
// wanted here is the one after it.
bool RunStopped(SessionHarness &h, RecordedSession &r)
{
    if (!RunGoingOn(h, r))
        return false;
    r.session.ContinousSweep_Click();
    return h.waitIdle(r);
}

// The press is a template argument so that each version is a plain function that fits the reach
// field. It waits for the failure to be reported, after which a port change must be allowed again.
template <Press P> bool Failed(SessionHarness &, RecordedSession &r)
{
    Click(r.session, P);
    return sweeptest::WaitForSignal(
        &r.session, &Session::sweepFailed, [&] { return r.sweepsFailed == 1; }, kSweepTimeoutMs);
}

INSTANTIATE_TEST_SUITE_P(SessionIntents, PortChangeRefusal,
                         ::testing::Values(SweepingCase{"Idle", false, Nothing, false},
                                           SweepingCase{"SinglePosted", false, SinglePosted, true},
                                           SweepingCase{"RunGoingOn", true, RunGoingOn, true},
                                           SweepingCase{"SingleEnded", true, SingleEnded, false},
                                           SweepingCase{"RunStopped", true, RunStopped, false},
                                           SweepingCase{"SingleFailed", false, Failed<Press::Single>, false},
                                           SweepingCase{"RunFailed", false, Failed<Press::Run>, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// --- the port dialog's intents, refused by the session whoever asks ------------------------------

struct PortIntentCase {
    const char *name;
    // Sends the intent; false when the session refused it. ended is set once it has ended.
    std::function<bool(SessionHarness &, Session &, bool &ended)> intent;
    bool asksInfo;  // whether the analyzer hears from it
    bool openAfter; // the port's state once it ended
};

void PrintTo(const PortIntentCase &c, std::ostream *os)
{
    *os << c.name;
}

// The bool says whether a run is going on when the intent is sent; Combine pairs each intent with
// both values, which gives six tests from three rows.
class PortIntents : public SessionHarness,
                    public ::testing::WithParamInterface<std::tuple<PortIntentCase, bool>> {};

TEST_P(PortIntents, GoOutWhenIdleAndAreRefusedWhileARunGoesOn)
{
    const auto &[c, duringRun] = GetParam();
    startSim();
    RecordedSession &r = newSession();
    r.session.startUp(QString(), analyzerPort());
    // Both ways leave the port open, so a refusal in the test below can only come from the run and
    // not from a missing connection.
    ASSERT_TRUE(duringRun ? RunGoingOn(*this, r) : singleSweep(r));
    ASSERT_TRUE(r.session.portOpen());
    if (!duringRun) {
        ASSERT_TRUE(drain(r)); // the sweep's own "resume" is out
    }
    // Marks where the intent's own commands begin. The drain above must come first, or the late
    // "resume" of the sweep would be counted as sent by the intent.
    const qsizetype sentBefore = received().size();
    bool ended = false;
    const bool accepted = c.intent(*this, r.session, ended);
    EXPECT_EQ(accepted, !duringRun);
    EXPECT_EQ(r.countMessages(kStopFirst), duringRun ? 1 : 0) << Texts(r);
    if (duringRun) {
        EXPECT_TRUE(r.session.running()) << "the run goes on";
        // Stops the run and drains before looking at ended, so a callback that came late in spite
        // of the refusal would still be noticed.
        r.session.ContinousSweep_Click();
        ASSERT_TRUE(waitIdle(r));
        ASSERT_TRUE(drain(r));
        EXPECT_FALSE(ended) << "a refused intent reports nothing";
        EXPECT_EQ(received().filter(QStringLiteral("info")).size(), 1) << "only drain's own \"info\"";
        EXPECT_TRUE(r.session.portOpen());
        return;
    }
    // Waits for the report and the port state together, so neither is checked before the other has
    // settled.
    ASSERT_TRUE(
        sweeptest::WaitUntil([&] { return ended && r.session.portOpen() == c.openAfter; }, kSweepTimeoutMs));
    EXPECT_EQ(received().mid(sentBefore), c.asksInfo ? QStringList{QStringLiteral("info")} : QStringList());
    EXPECT_TRUE(r.messages.empty()) << Texts(r);
}

INSTANTIATE_TEST_SUITE_P(
    SessionIntents, PortIntents,
    ::testing::Combine(::testing::Values(PortIntentCase{"Probe",
                                                        [](SessionHarness &h, Session &s, bool &ended) {
                                                            // One missing port and one that answers: ended
                                                            // becomes true only if exactly the analyzer's port
                                                            // is found. Any other result leaves it false and the
                                                            // wait in the test times out.
                                                            return s.probePorts(
                                                                {h.missingPort(), h.analyzerPort()}, {},
                                                                [&ended, port = h.analyzerPort()](
                                                                    const QStringList &found) {
                                                                    ended = found == QStringList{port};
                                                                });
                                                        },
                                                        true, true},
                                         PortIntentCase{"Open",
                                                        [](SessionHarness &h, Session &s, bool &ended) {
                                                            // In the idle case this port is already open, and
                                                            // opening it again must report success without
                                                            // sending anything to the analyzer. A failed open
                                                            // leaves ended false.
                                                            return s.openPort(
                                                                h.analyzerPort(),
                                                                [&ended](bool ok, const QString &) {
                                                                    ended = ok;
                                                                });
                                                        },
                                                        false, true},
                                         PortIntentCase{"Close",
                                                        [](SessionHarness &, Session &s, bool &ended) {
                                                            // Closing answers at once and has no callback, so
                                                            // the one result serves both as accepted and as
                                                            // ended.
                                                            ended = s.closePort();
                                                            return ended;
                                                        },
                                                        false, false}),
                       ::testing::Bool()),
    [](const auto &row) {
        return std::string(std::get<0>(row.param).name) + (std::get<1>(row.param) ? "DuringRun" : "Idle");
    });

// --- starts that cannot go out ------------------------------------------------------------------

struct FailedStart {
    const char *name;
    std::function<void(SessionHarness &, RecordedSession &)> presses;
    int messages; // one per press that sent something
    // Counts sweeps that failed, which can be fewer than the messages: a STOP that cannot be sent
    // gives a message but no failed sweep.
    int failedScans;
};

void PrintTo(const FailedStart &c, std::ostream *os)
{
    *os << c.name;
}

class FailedStarts : public SessionHarness, public ::testing::WithParamInterface<FailedStart> {};

TEST_P(FailedStarts, OneMessagePerPressAndTheButtonsComeBack)
{
    const FailedStart &c = GetParam();
    RecordedSession &r = newSession();
    r.session.startUp(QString(), missingPort());
    c.presses(*this, r);
    ASSERT_TRUE(waitIdle(r));
    ASSERT_TRUE(drain(r));
    EXPECT_EQ(r.countMessages(kSendError), c.messages) << Texts(r);
    // Together with the count before it, this shows that the send errors are the only messages.
    EXPECT_EQ(static_cast<int>(r.messages.size()), c.messages) << Texts(r);
    EXPECT_EQ(r.sweepsFailed, c.failedScans);
    EXPECT_EQ(r.sweepsEnded, 0);
    EXPECT_FALSE(r.session.running());
    EXPECT_FALSE(r.session.sweeping());
    EXPECT_EQ(r.session.runCaption(), QStringLiteral("Run"));
    EXPECT_TRUE(r.session.singleEnabled());
    EXPECT_TRUE(r.session.view().title.startsWith(QStringLiteral("NOT CONNECTED Center:")))
        << r.session.view().title.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    SessionIntents, FailedStarts,
    ::testing::Values(
        FailedStart{"Single", [](SessionHarness &, RecordedSession &r) { r.session.SingleSweep_Click(); }, 1,
                    1},
        FailedStart{"Run", [](SessionHarness &, RecordedSession &r) { r.session.ContinousSweep_Click(); }, 1,
                    1},
        // STOP sends "version", which fails as a press of its own.
        FailedStart{"RunThenStop",
                    [](SessionHarness &, RecordedSession &r) {
                        // No events run between the two clicks, so the second comes before the
                        // failure of the first is delivered and still acts as STOP. That makes two
                        // messages but one failed sweep.
                        r.session.ContinousSweep_Click();
                        r.session.ContinousSweep_Click();
                    },
                    2, 1},
        FailedStart{"SingleAgainAfterItFailed",
                    [](SessionHarness &h, RecordedSession &r) {
                        r.session.SingleSweep_Click();
                        // Without this wait the second click would come while the first sweep
                        // still counted as going on and would not be a new start.
                        ASSERT_TRUE(h.waitIdle(r));
                        r.session.SingleSweep_Click();
                    },
                    2, 2}),
    [](const auto &row) { return std::string(row.param.name); });

// --- presses while the analyzer is away ---------------------------------------------------------

struct AwayPress {
    const char *name;
    const char *points;
    bool runFirst; // a run goes on when the analyzer goes away; the press is then STOP
    Press press;
    // Whether the analyzer is away at the moment of the press; start-up has always succeeded
    // before.
    bool away;
    bool told; // the one who pressed is told the command was not sent
};

void PrintTo(const AwayPress &c, std::ostream *os)
{
    *os << c.name;
}

class PressWhileAway : public SessionHarness, public ::testing::WithParamInterface<AwayPress> {};

TEST_P(PressWhileAway, TheAnswerSaysTheCommandWasNotSentOnlyForAStartThatWentNowhere)
{
    const AwayPress &c = GetParam();
    startSim();
    RecordedSession &r = newSession();
    r.session.startUp(QString(), analyzerPort());
    // Lets start-up finish with the analyzer still there, so that only the press meets its
    // absence.
    ASSERT_TRUE(drain(r));
    (void)r.session.setChoice(&SessionState::mPointsBox, QString::fromLatin1(c.points));
    if (c.runFirst) {
        r.session.ContinousSweep_Click();
        ASSERT_TRUE(r.session.running());
    }
    standIn_->away = c.away;
    // The failure comes back as the return value to whoever pressed and is not posted as a
    // message, which is why the answer and the message list are checked apart.
    const std::optional<UserMessage> answer = r.session.pressSweep(
        c.press == Press::Single ? Session::SweepPress::Single : Session::SweepPress::Run);
    ASSERT_EQ(answer.has_value(), c.told);
    if (answer) {
        EXPECT_EQ(answer->caption, QStringLiteral("Error"));
        EXPECT_EQ(answer->text, kSendError);
    }
    ASSERT_TRUE(drain(r));
    // The link shows no box of its own while away: the answer is the only word of it.
    EXPECT_EQ(r.countMessages(kSendError), 0) << Texts(r);
}

// An answer is due only for a start that was accepted but could not be sent. With 0 points the
// start is refused before sending, and a press during a run is a STOP, so both give none although
// the analyzer is away.
INSTANTIATE_TEST_SUITE_P(
    SessionIntents, PressWhileAway,
    ::testing::Values(AwayPress{"SingleWhileAway", "300", false, Press::Single, true, true},
                      AwayPress{"RunWhileAway", "300", false, Press::Run, true, true},
                      AwayPress{"SingleWhileThere", "300", false, Press::Single, false, false},
                      AwayPress{"RunWhileThere", "300", false, Press::Run, false, false},
                      // A refused start has its own message and sends nothing.
                      AwayPress{"RefusedSingleWhileAway", "0", false, Press::Single, true, false},
                      AwayPress{"StopWhileAway", "300", true, Press::Run, true, false}),
    [](const auto &row) { return std::string(row.param.name); });

// --- the spur/noise mode of a settings file -------------------------------------------------------

struct SpurModeCase {
    const char *name;
    bool storedPortAnswers; // otherwise the file names a missing port and the dialog picks the analyzer
};

void PrintTo(const SpurModeCase &c, std::ostream *os)
{
    *os << c.name;
}

class SpurModeFromFile : public SessionHarness, public ::testing::WithParamInterface<SpurModeCase> {};

TEST_P(SpurModeFromFile, WaitsForTheAnalyzersPortAndIsSentOnce)
{
    startSim();
    SettingsRecord record;
    record.portName = GetParam().storedPortAnswers ? analyzerPort() : missingPort();
    record.spurNoiseIndex = 3; // "Low spur mode", the last entry
    const QString file = tempPath(QStringLiteral("spur.cfg"));
    ASSERT_TRUE(QV::WriteConfiguration(file, record).ok);

    RecordedSession &r = newSession();
    QStringList logged;
    // Connected before startUp, so that a command logged during start-up is not missed.
    QObject::connect(&r.session, &Session::commandLogged, &r.session,
                     [&logged](const QString &line) { logged << line; });
    r.session.startUp(file);
    EXPECT_EQ(r.session.state().spurNoiseBox.index, 3);
    if (!GetParam().storedPortAnswers) {
        // The stored port is missing, so the session asks for the dialog. Until a port is chosen
        // the mode is only held in the state, and no send error may come of it.
        ASSERT_TRUE(sweeptest::WaitForSignal(
            &r.session, &Session::portDialogRequested, [&] { return r.portDialogs == 1; }, kSweepTimeoutMs));
        EXPECT_FALSE(r.session.portOpen());
        // The dialog's OK.
        r.session.device().openPort(analyzerPort(), {});
    }
    ASSERT_TRUE(
        sweeptest::WaitUntil([&] { return received().contains(QStringLiteral("p 0 3")); }, kSweepTimeoutMs))
        << received().join(QLatin1Char('|')).toStdString();
    // Gives a second "p 0 3" the time to arrive before the commands are counted.
    ASSERT_TRUE(drain(r));

    const QStringList commands = received();
    EXPECT_EQ(commands.count(QStringLiteral("p 0 3")), 1);
    if (GetParam().storedPortAnswers) {
        EXPECT_EQ(commands.mid(0, 2), (QStringList{"info", "p 0 3"})) << "the probe's \"info\" comes first";
    } else {
        // A port chosen in the dialog is opened directly, without a probe, so the mode is the
        // first command the analyzer hears.
        EXPECT_EQ(commands.first(), QStringLiteral("p 0 3")) << commands.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(logged.filter(QStringLiteral("p 0 3")).size(), 1)
        << logged.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(r.countMessages(kSendError), 0) << Texts(r);
    EXPECT_TRUE(r.session.view().title.isEmpty()) << "no sweep yet";
}

INSTANTIATE_TEST_SUITE_P(SessionIntents, SpurModeFromFile,
                         ::testing::Values(SpurModeCase{"StoredPortAnswers", true},
                                           SpurModeCase{"PortChosenInTheDialog", false}),
                         [](const auto &row) { return std::string(row.param.name); });

// --- the Auto settings preset -----------------------------------------------------------------

using SessionPreset = SessionHarness;

TEST_F(SessionPreset, AutoSettingsRunsOverItsRangeWithItsPointCount)
{
    startSim();
    RecordedSession &r = newSession();
    r.session.startUp(QString(), analyzerPort());
    (void)r.session.setChoice(&SessionState::averageBox, QStringLiteral("4"));
    r.session.setText(&SessionState::maxLevelBox, QStringLiteral("-10"));
    r.session.autoAttenuate_Click();
    EXPECT_TRUE(r.session.running());
    EXPECT_EQ(r.session.runCaption(), QStringLiteral("STOP"));
    ASSERT_TRUE(sweeptest::WaitForSignal(
        &r.session, &Session::sweepEnded, [&] { return r.sweepsEnded >= 2; }, kSweepTimeoutMs));
    r.session.ContinousSweep_Click();
    ASSERT_TRUE(waitIdle(r));

    const SessionState &s = r.session.state();
    EXPECT_EQ(r.session.GetSpan(), 200'000'000);
    EXPECT_EQ(r.session.GetCenter(), 100'000'000);
    EXPECT_EQ(s.mPointsBox.text, QStringLiteral("1000"));
    EXPECT_EQ(s.averageBox, (Choice{QStringLiteral("Off"), 0}));
    EXPECT_EQ(s.speedBox, Decimal::exact(10));
    EXPECT_EQ(s.speedBox.truncated(), 10);
    EXPECT_EQ(s.maxLevel, 0);
    EXPECT_EQ(s.minLevel, -120);
    EXPECT_EQ(r.session.trace().size(), 1000);
    const QStringList scans = received().filter(QStringLiteral("scanraw"));
    ASSERT_FALSE(scans.isEmpty());
    // Every scan must carry the preset's range and count, the first one included. A center of 100
    // MHz with a span of 200 MHz runs from 0 to 200000000 Hz.
    EXPECT_EQ(scans.count(QStringLiteral("scanraw 0 200000000 1000")), scans.size())
        << scans.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(r.messages.empty()) << Texts(r);
}

// --- averaging ------------------------------------------------------------------------------------

using AveragingChoice = SessionHarness;

// An entry sets the mode the trace accumulates with and marks a fresh start; no entry keeps both.
TEST_F(AveragingChoice, EntrySetsTheModeAndAFreshStart)
{
    RecordedSession &r = newSession();
    r.session.startUp(QString());
    // Pairs of list index and resulting mode. The averaging entries tested here double with each
    // step, as 2 to the power of index - 2: index 3 gives 2, 4 gives 4 and 7 gives 32. Index 0
    // comes last, so it has to clear a mode set before it.
    const std::pair<int, int> cases[] = {{1, -1}, {2, -2}, {3, 2}, {7, 32}, {0, 0}};
    for (const auto &[index, mode] : cases) {
        // Cleared in each round, so the 1 checked below must come from this choice and not from an
        // earlier one.
        r.session.sweep().precharge = 0;
        ASSERT_TRUE(r.session.setChoiceIndex(&SessionState::averageBox, index));
        EXPECT_EQ(r.session.state().averaging, mode) << index;
        EXPECT_EQ(r.session.sweep().precharge, 1) << index;
    }
    (void)r.session.setChoiceIndex(&SessionState::averageBox, 4);
    r.session.sweep().precharge = 0;
    // Index -1 stands for no entry. The call still returns true, but the mode stays 4 and no fresh
    // start is marked.
    ASSERT_TRUE(r.session.setChoiceIndex(&SessionState::averageBox, -1));
    EXPECT_EQ(r.session.state().averaging, 4);
    EXPECT_EQ(r.session.sweep().precharge, 0);
}

// --- the level range ----------------------------------------------------------------------------

using LevelRangeIntent = SessionHarness;

// The bar's and a remote client's range writes both level boxes and shows on the axis at once,
// about 0 while normalizing; a top not above the bottom changes nothing. A box typed on the Settings
// page still waits for the next sweep start.
TEST_F(LevelRangeIntent, WritesBothBoxesAndTheAxisOrRefusesAnInvertedRange)
{
    RecordedSession &r = newSession();
    r.session.startUp(QString());
    struct Case {
        int top, bottom;
        bool normalized, taken;
        int maxLevel, minLevel;
        double yMaximum, yMinimum;
    };
    // The rows follow on from each other: a refused row expects the values of the row before it.
    // Equal ends are refused like inverted ones. With normalizing on, 20 to -60 keeps its height
    // of 80 dB but is shown as 40 to -40, while the boxes keep the numbers given.
    const Case cases[] = {
        {-10, -90, false, true, -10, -90, -10, -90},  {-10, -10, false, false, -10, -90, -10, -90},
        {-50, -20, false, false, -10, -90, -10, -90}, {20, -60, true, true, 20, -60, 40, -40},
        {0, -120, false, true, 0, -120, 0, -120},
    };
    for (const Case &c : cases) {
        r.session.setFlag(&SessionState::normalizeToolStripMenuItem, c.normalized);
        EXPECT_EQ(r.session.setLevelRange(c.top, c.bottom), c.taken) << c.top << " " << c.bottom;
        const SessionState &s = r.session.state();
        EXPECT_EQ(s.maxLevelBox, QString::number(c.maxLevel));
        EXPECT_EQ(s.minLevelBox, QString::number(c.minLevel));
        EXPECT_EQ(s.maxLevel, c.maxLevel);
        EXPECT_EQ(s.minLevel, c.minLevel);
        EXPECT_DOUBLE_EQ(r.session.view().yMaximum, c.yMaximum) << c.top << " " << c.bottom;
        EXPECT_DOUBLE_EQ(r.session.view().yMinimum, c.yMinimum) << c.top << " " << c.bottom;
    }
    // The typed box changes the state at once, but the axis keeps the top of 0 from the last row
    // because no sweep has started since.
    r.session.setText(&SessionState::maxLevelBox, QStringLiteral("-30"));
    EXPECT_EQ(r.session.state().maxLevel, -30);
    EXPECT_DOUBLE_EQ(r.session.view().yMaximum, 0);
}

} // namespace
