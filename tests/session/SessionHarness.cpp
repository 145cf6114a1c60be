#include "SessionHarness.h"

#include "Scene.h"
#include "device/DeviceLink.h"

#include <cmath>

namespace QV::sessiontest {

// The lambdas keep this, so the object must stay at one address; sessions_ holds it by unique_ptr.
RecordedSession::RecordedSession(std::unique_ptr<AnalyzerLink> link) : session(std::move(link))
{
    QObject::connect(&session, &Session::message, &session,
                     [this](const UserMessage &m) { messages.push_back(m); });
    QObject::connect(&session, &Session::sweepEnded, &session, [this] { ++sweepsEnded; });
    QObject::connect(&session, &Session::sweepFailed, &session, [this] { ++sweepsFailed; });
    QObject::connect(&session, &Session::portDialogRequested, &session, [this] { ++portDialogs; });
}

int RecordedSession::countMessages(const QString &text) const
{
    int n = 0;
    for (const UserMessage &m : messages)
        n += m.text == text ? 1 : 0;
    return n;
}

QStringList RecordedSession::messageTexts() const
{
    QStringList texts;
    for (const UserMessage &m : messages)
        texts << m.caption + QStringLiteral(": ") + m.text;
    return texts;
}

void SessionHarness::SetUp()
{
    root_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(root_->isValid());
    logPath_ = root_->filePath(QStringLiteral("sim.log"));
}

void SessionHarness::TearDown()
{
    // The sessions stop their serial threads before the simulator goes away.
    sessions_.clear();
    sim_.reset();
    standIn_.reset();
}

void SessionHarness::startSim(const QStringList &flags)
{
    if (!overPty()) {
        EXPECT_TRUE(flags.isEmpty()) << "the stand-in analyzer has no faults to switch on";
        if (!standIn_)
            standIn_ = std::make_shared<StandInAnalyzer>(tempPath(QStringLiteral("analyzer")));
        return;
    }
    QStringList args{
        QStringLiteral("--noise"), QStringLiteral("0"),     QStringLiteral("--points-per-second"),
        QStringLiteral("0"),       QStringLiteral("--log"), logPath_};
    args << flags;
    sim_ = std::make_unique<QV::test::Simulator>(args);
    EXPECT_FALSE(sim_->path().isEmpty()) << "rodedu-sim did not start";
}

QString SessionHarness::analyzerPort() const
{
    if (sim_)
        return sim_->path();
    return standIn_ ? standIn_->portName : QString();
}

QStringList SessionHarness::received() const
{
    if (overPty())
        return sweeptest::ReceivedCommands(logPath_);
    return standIn_ ? standIn_->received : QStringList();
}

RecordedSession &SessionHarness::newSession()
{
    std::unique_ptr<AnalyzerLink> link;
    if (overPty()) {
        link = std::make_unique<DeviceLink>();
    } else {
        // A session of a test without an analyzer still has one that nothing can reach.
        if (!standIn_)
            standIn_ = std::make_shared<StandInAnalyzer>(tempPath(QStringLiteral("analyzer")));
        link = std::make_unique<StandInLink>(standIn_);
    }
    sessions_.push_back(std::make_unique<RecordedSession>(std::move(link)));
    // Until a test names a port, whatever a session sends goes nowhere, never to a serial port of
    // this computer.
    sessions_.back()->session.device().setPortName(missingPort());
    // The reference stays valid through later newSession() calls: a growing vector moves its
    // pointers, not the sessions they own.
    return *sessions_.back();
}

bool SessionHarness::singleSweep(RecordedSession &s)
{
    // Read before the press, so an end that comes during the press counts as well. The wait also
    // needs singleEnabled(), so that the caller can press again straight away.
    const int before = s.sweepsEnded;
    s.session.SingleSweep_Click();
    return sweeptest::WaitForSignal(
        &s.session, &Session::sweepEnded, [&] { return s.sweepsEnded > before && s.session.singleEnabled(); },
        kSweepTimeoutMs);
}

bool SessionHarness::waitIdle(RecordedSession &s)
{
    return sweeptest::WaitForSignal(
        &s.session, &Session::stateChanged, [&] { return !s.session.sweeping(); }, kSweepTimeoutMs);
}

bool SessionHarness::drain(RecordedSession &s)
{
    // Jobs run in order and a job's messages come before its callback. Posted within the last
    // intent, a failure of this one repeats a text already shown and adds no message.
    bool done = false;
    // With the port open this command reaches the analyzer too, so a received() list meant for
    // comparison has to be taken after draining.
    s.session.device().Send(QStringLiteral("info"), [&done] { done = true; });
    return sweeptest::WaitUntil([&] { return done; }, kSweepTimeoutMs);
}

void SessionHarness::expectTraceMatchesScene(const Session &s, const char *scene)
{
    const auto preset = sim::Scene::Preset(scene);
    ASSERT_TRUE(preset.has_value()) << scene;
    sim::DeviceState state;
    // The scene is asked at the session's own range and point count, so both sides work on the
    // same frequencies.
    state.SetSweep(s.sweep().minFreq, s.sweep().maxFreq, s.trace().mPoints);
    const auto &points = s.trace().Measurement.points;
    ASSERT_EQ(static_cast<int>(points.size()), s.trace().mPoints);
    int wrong = 0;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const std::int64_t hz = sim::Scene::PointHz(state, i);
        // The analyzer quantizes every reading to 1/32 dB on the wire.
        const double expected = sim::DbFromRaw(sim::RawFromDb(preset->LevelDb(hz, state)));
        const TracePoint &p = points[static_cast<std::size_t>(i)];
        // The && raises wrong only for a point that is off, and counting goes on past the five
        // reported: 12 bad points give five messages and a total of 12.
        if ((std::abs(p.x - static_cast<double>(hz) / 1e6) > 1e-6 || std::abs(p.y - expected) > 1e-6) &&
            ++wrong <= 5)
            ADD_FAILURE() << "point " << i << " at " << p.x << " MHz, " << p.y << " dB; scene " << hz
                          << " Hz, " << expected << " dB";
    }
    EXPECT_EQ(wrong, 0);
}

std::vector<double> MarkedFrequencies(const TraceStore &trace, int count)
{
    std::vector<double> xs;
    // A negative slot ends the list even if later ones are filled: slots 120, 40, -1, 7 with a
    // count of 4 give two values. count must not exceed the number of slots.
    for (int k = 0; k < count && trace.ps[static_cast<std::size_t>(k)] >= 0; ++k)
        xs.push_back(
            trace.Measurement.points[static_cast<std::size_t>(trace.ps[static_cast<std::size_t>(k)])].x);
    return xs;
}

} // namespace QV::sessiontest
