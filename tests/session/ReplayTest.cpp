/*
 * Plays a recording of six synthetic sweeps into a Session and checks that the session shows the
 * sweep the player's position calls for. The fixture writes the file and puts a RecordingPlayer on
 * a started session; the tests then open a file, move the player and read the session's trace,
 * view, holds or messages. Level() both fills the recording and gives the expected values, so a
 * sweep is recognised by its readings.
 */
#include "SessionHarness.h"

#include "../tools/RecordingFixture.h"
#include "remote/ScpiClient.h"
#include "remote/SessionInstrument.h"
#include "session/RecordingPlayer.h"
#include "session/SessionRecorder.h"

#include <QDeadlineTimer>
#include <QSignalSpy>

#include <cmath>

namespace {

using namespace QV;
using namespace QV::sessiontest;

constexpr int kPoints = 200;
constexpr std::int64_t kT0 = 1'766'297'692'000;

// Sweep s: a floor at -90 dB and a carrier at point 120 of -40 - s dB, so each sweep differs.
double Level(int s, int i)
{
    // The floor runs from -90 to -88 dB in half dB steps. Sweeps 0 and 5 share one floor, as s
    // counts modulo 5 there, and differ only at the carrier: -40 against -45 dB.
    return i == 120 ? -40.0 - s : -90.0 + 0.5 * ((i * 3 + s) % 5);
}

class Replay : public SessionHarness {
protected:
    void SetUp() override
    {
        SessionHarness::SetUp();
        path_ = tempPath(QStringLiteral("r.sqlite"));
        std::vector<SweepRecord> rows;
        for (int s = 0; s < 6; ++s) {
            rows.push_back(MakeSweep(kT0 + s * 500, 400'000'000, 500'000'000, kPoints,
                                     [s](int i) { return Level(s, i); }));
            rows.back().maxLevel = -20;
            rows.back().minLevel = -100;
        }
        ASSERT_TRUE(WriteRecording(path_, rows));
        session_ = &newSession();
        session_->session.startUp(QString());
        // Taken before a recording is opened, because opening one replaces the range and points
        // that the close test wants back.
        live_ = session_->session.view();
        livePoints_ = session_->session.trace().size();
        player_ = std::make_unique<RecordingPlayer>(session_->session);
    }
    void TearDown() override
    {
        // The player was built on the session, which the base class destroys, so it has to go
        // first.
        player_.reset();
        SessionHarness::TearDown();
    }

    Session &session() { return session_->session; }
    // The sweep number on show, read from the carrier's level.
    int shownSweep()
    {
        // Rounding absorbs small deviations: -43.0001 dB gives sweep 3. With subtraction on, the
        // level is a difference and gives no sweep number.
        return static_cast<int>(std::lround(-40.0 - session().trace().Measurement.points[120].y));
    }
    bool traceIsSweep(int s)
    {
        // The size is not checked here, so the trace must already hold at least kPoints readings.
        const auto &pts = session().trace().Measurement.points;
        for (int i = 0; i < kPoints; ++i) {
            if (std::abs(pts[static_cast<std::size_t>(i)].y - Level(s, i)) > 1e-4)
                return false;
        }
        return true;
    }

    QString path_;
    RecordedSession *session_ = nullptr;
    ChartView live_;
    int livePoints_ = 0;
    std::unique_ptr<RecordingPlayer> player_;
};

TEST_F(Replay, TheRecordedSweepGoesThroughTraceMarkersAndTitleAsALiveOne)
{
    ASSERT_TRUE(player_->open(path_)) << session_->messageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(session().replaying());
    ASSERT_EQ(session().trace().size(), kPoints);
    EXPECT_TRUE(traceIsSweep(0));
    // The 100 MHz span is divided by 200 points, not by 199 intervals: 400 + 120 * 0.5 = 460 MHz.
    EXPECT_DOUBLE_EQ(session().trace().Measurement.points[120].x, 460.0);
    EXPECT_DOUBLE_EQ(session().view().xMinimum, 400.0);
    EXPECT_DOUBLE_EQ(session().view().xMaximum, 500.0);
    EXPECT_DOUBLE_EQ(session().view().yMaximum, -20.0);
    EXPECT_TRUE(session().view().title.startsWith(QStringLiteral("Replay r.sqlite")))
        << session().view().title.toStdString();
    EXPECT_EQ(session().connectionText(), QStringLiteral("Replay: r.sqlite"));
    // The carrier is the first peak marker, as a live sweep's search finds it.
    EXPECT_EQ(session().trace().ps[0], 120);
    const auto rows = session().markerRows();
    ASSERT_FALSE(rows.empty());

    // Live sweeping stays off while a recording plays.
    session().SingleSweep_Click();
    session().ContinousSweep_Click();
    EXPECT_FALSE(session().sweeping());
    EXPECT_TRUE(session_->messages.empty()) << session_->messageTexts().join(u'\n').toStdString();
}

TEST_F(Replay, StepsAndSeeksShowTheSweepOfThatTime)
{
    ASSERT_TRUE(player_->open(path_));
    struct Step {
        const char *what;
        std::function<void(RecordingPlayer &)> act;
        int expected;
    };
    // Each row starts where the one before left the player, so their order matters. A time in a
    // gap goes to the later sweep even when the earlier is nearer: kT0 + 1700 is 200 ms after
    // sweep 3 and 300 ms before sweep 4, and shows 4. Moves beyond either end stop at sweep 0 or
    // 5.
    const Step steps[] = {
        {"forward", [](RecordingPlayer &p) { p.stepForward(); }, 1},
        {"forward", [](RecordingPlayer &p) { p.stepForward(); }, 2},
        {"back", [](RecordingPlayer &p) { p.stepBack(); }, 1},
        {"seek into a gap", [](RecordingPlayer &p) { p.seek(kT0 + 1700); }, 4},
        {"seek exact", [](RecordingPlayer &p) { p.seek(kT0 + 1500); }, 3},
        {"seek past the end", [](RecordingPlayer &p) { p.seek(kT0 + 99'000); }, 5},
        {"forward at the end", [](RecordingPlayer &p) { p.stepForward(); }, 5},
        {"seek before the start", [](RecordingPlayer &p) { p.seek(0); }, 0},
        {"back at the start", [](RecordingPlayer &p) { p.stepBack(); }, 0},
    };
    for (const Step &s : steps) {
        s.act(*player_);
        EXPECT_TRUE(traceIsSweep(s.expected)) << s.what << ": shows " << shownSweep();
        ASSERT_NE(player_->current(), nullptr);
        EXPECT_EQ(player_->current()->startMs, kT0 + s.expected * 500) << s.what;
    }
}

TEST_F(Replay, ASeekFillsTheWaterfallWithTheSweepsBeforeIt)
{
    ASSERT_TRUE(player_->open(path_));
    QSignalSpy cleared(player_.get(), &RecordingPlayer::historyCleared);
    QSignalSpy rows(&session(), &Session::readingsComplete);
    player_->seek(kT0 + 2000);
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(rows.count(), 5) << "sweeps 0 to 4, the shown one last";
    EXPECT_TRUE(traceIsSweep(4));
    // The limit counts the shown sweep too, so the same seek now gives two rows instead of five.
    player_->setHistoryRows(2);
    rows.clear();
    player_->seek(kT0 + 2000);
    EXPECT_EQ(rows.count(), 2);
}

TEST_F(Replay, HoldsAndSubtractionWorkOnReplayedSweeps)
{
    ASSERT_TRUE(player_->open(path_));
    player_->stepForward();
    player_->stepForward();
    ASSERT_EQ(session().holds().size(), kPoints);
    // Sweeps 0 to 2 since the replay began: the carrier at -40, -41, -42 dB.
    EXPECT_DOUBLE_EQ(session().holds().maxLevels()[120], -40.0);
    EXPECT_DOUBLE_EQ(session().holds().minLevels()[120], -42.0);
    EXPECT_EQ(session().holds().sweeps(), 3);
    // A seek is a fresh start for the holds too.
    player_->seek(kT0 + 2500);
    // The earlier sweeps that a seek sends to the waterfall must not reach the holds: with sweep 0
    // among them the maximum would be -40, not the -45 of sweep 5.
    EXPECT_DOUBLE_EQ(session().holds().maxLevels()[120], -45.0);

    session().store();
    session().toggleSubtract();
    player_->stepBack();
    // Sweep 4 minus the stored sweep 5: the carrier one dB higher, the floor near 0.
    EXPECT_NEAR(session().trace().Measurement.points[120].y, 1.0, 1e-4);
    // At point 10 sweep 4 has -88 dB and sweep 5 has -90, a difference of 2; two floor values are
    // never further apart than that.
    EXPECT_LT(std::abs(session().trace().Measurement.points[10].y), 2.5);
}

TEST_F(Replay, PlayingAsFastAsItGoesReachesTheEndAndStops)
{
    ASSERT_TRUE(player_->open(path_));
    player_->setSpeed(RecordingPlayer::Speed::Fastest);
    QSignalSpy stopped(player_.get(), &RecordingPlayer::playingChanged);
    player_->play();
    EXPECT_TRUE(player_->playing());
    // wait() sees only signals that arrive while it runs; the count covers a start and a stop that
    // both came earlier. As the signal seen may be the start, the next wait checks playing()
    // itself.
    ASSERT_TRUE(stopped.wait(kSweepTimeoutMs) || stopped.count() >= 2);
    ASSERT_TRUE(sweeptest::WaitForSignal(
        player_.get(), &RecordingPlayer::playingChanged, [&] { return !player_->playing(); },
        kSweepTimeoutMs));
    EXPECT_TRUE(traceIsSweep(5));
}

TEST_F(Replay, CloseRecordingGivesBackTheLiveRangeAndPoints)
{
    ASSERT_TRUE(player_->open(path_));
    player_->close();
    EXPECT_FALSE(session().replaying());
    EXPECT_EQ(session().trace().size(), livePoints_);
    EXPECT_EQ(session().view().xMinimum, live_.xMinimum);
    EXPECT_EQ(session().view().xMaximum, live_.xMaximum);
    EXPECT_EQ(session().view().yMaximum, live_.yMaximum);
    EXPECT_EQ(session().connectionText(), QStringLiteral("Not connected"));
}

TEST_F(Replay, AFileThatIsNoRecordingIsRefusedWithAMessage)
{
    const QString empty = tempPath(QStringLiteral("empty.sqlite"));
    // This file is written without any sweeps, while the missing one is never created; both must
    // end in the same refusal.
    ASSERT_TRUE(WriteRecording(empty, {}));
    for (const QString &path : {tempPath(QStringLiteral("missing.sqlite")), empty}) {
        session_->messages.clear();
        EXPECT_FALSE(player_->open(path));
        EXPECT_FALSE(session().replaying());
        ASSERT_EQ(session_->messages.size(), 1U) << path.toStdString();
        EXPECT_TRUE(
            session_->messages[0].text.startsWith(QStringLiteral("The recording could not be opened")));
    }
}

// No live sweep starts while a recording plays, and a client asking for one is told so at once
// instead of waiting for a sweep that never comes.
TEST_F(Replay, ARemoteSweepStartIsRefusedAsASettingsConflict)
{
    ASSERT_TRUE(player_->open(path_));
    SessionInstrument remote(session());
    ScpiHub hub(remote);
    ScpiClient client(hub);
    QByteArray out;
    QObject::connect(&client, &ScpiClient::output, &client, [&out](const QByteArray &line) { out += line; });
    // Runs one line and returns its output. Answers may come later, so events are processed until
    // the client is idle; on a timeout the returned text matches no expected answer.
    const auto run = [&](const char *line) {
        out.clear();
        client.execute(line);
        const QDeadlineTimer deadline(kSweepTimeoutMs);
        while (!client.idle() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return (client.idle() ? out : QByteArray("<still running>")).toStdString();
    };
    // With no sweep started, *WAI and *OPC? have nothing to wait for. The 0 of the last line shows
    // that continuous sweeping was not switched on.
    const struct {
        const char *line;
        const char *answer;
    } cases[] = {
        {":INIT;*OPC?", "1\n"}, {":INIT:IMM;*WAI;*OPC?", "1\n"}, {":INIT:CONT ON;:INIT:CONT?", "0\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), c.answer);
        // Reading an error takes it off the queue, so the second query shows that the line left
        // exactly one and the next case starts with none.
        EXPECT_EQ(run(":SYST:ERR?"), "-221,\"Settings conflict; a recording is being replayed\"\n");
        EXPECT_EQ(run(":SYST:ERR?"), "0,\"No error\"\n");
    }
    EXPECT_FALSE(session().sweeping());
    EXPECT_TRUE(session().replaying());
}

TEST_F(Replay, ARecordingGoingOnTakesNoReplayedSweep)
{
    RecordingOptions options;
    options.target.path = tempPath(QStringLiteral("live.sqlite"));
    QString error;
    // The recorder runs before the replay opens, so the opening, the step and the seek would each
    // add sweeps to its file if replayed ones were recorded.
    ASSERT_TRUE(session().recorder().start(options, &error)) << error.toStdString();
    ASSERT_TRUE(player_->open(path_));
    player_->stepForward();
    player_->seek(kT0 + 2000);
    player_->close();
    session().recorder().stop();
    RecordingReader reader;
    ASSERT_TRUE(reader.open(options.target.path)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.count(), 0);
}

} // namespace
