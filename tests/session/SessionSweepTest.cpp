#include "SessionHarness.h"

#include "analysis/Markers.h"
#include "device/DeviceLink.h"
#include "storage/SettingsCodec.h"
#include "storage/TraceCsv.h"

#include <QLocale>

namespace {

using namespace QV;
using namespace QV::sessiontest;

// The same sweep over the stand-in and, end to end, over rodedu-sim on a pty.
class SessionSweep : public SessionHarness, public ::testing::WithParamInterface<bool> {
public:
    bool overPty() const override { return GetParam(); }
};

QString TwoDecimals(double v)
{
    return QLocale().toString(v, 'f', 2);
}

TEST_P(SessionSweep, SingleMarksTheCarriersAndTheSettingsCarryOverToAFreshSession)
{
    startSim();
    RecordedSession &first = newSession();
    first.session.startUp(QString(), analyzerPort());
    // 10 .. 310 MHz over 300 points: every carrier of the scene sits on a point.
    ASSERT_TRUE(first.session.SetCenter(160'000'000));
    ASSERT_TRUE(first.session.SetSpan(300'000'000));
    ASSERT_TRUE(singleSweep(first));

    const Session &s = first.session;
    expectTraceMatchesScene(s, "default");
    // Four markers (the default count) on the four carriers that stand 20 dB above the floor,
    // strongest first; the 245 MHz one is too close to the floor.
    const std::vector<double> carriers{30.0, 144.0, 88.0, 200.0};
    EXPECT_EQ(MarkedFrequencies(s.trace(), 5), carriers);
    EXPECT_EQ(s.view().title, QStringLiteral("Center:") + TwoDecimals(160) + QStringLiteral("MHz Span:") +
                                  TwoDecimals(300) + QStringLiteral("MHz ") + s.state().measurementText);
    EXPECT_DOUBLE_EQ(s.view().xMinimum, 10.0);
    EXPECT_DOUBLE_EQ(s.view().xMaximum, 310.0);
    EXPECT_EQ(s.sweepsCompleted(), 1);
    EXPECT_TRUE(s.singleEnabled());
    EXPECT_FALSE(s.sweeping());
    EXPECT_TRUE(first.messages.empty()) << first.messageTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(sweeptest::WaitUntil([&] { return !received().isEmpty() && received().back() == "resume"; },
                                     kSweepTimeoutMs));
    EXPECT_EQ(received(), (QStringList{"attenuate auto", "pause", "rbw auto",
                                       "scanraw 10000000 310000000 300", "resume"}));

    // Written with the port open, the file names it; the fresh session probes it and needs no dialog.
    const QString file = tempPath(QStringLiteral("settings.cfg"));
    ASSERT_TRUE(first.session.WriteConfiguration(file));
    first.session.shutDown(); // the analyzer serves one client at a time
    RecordedSession &second = newSession();
    second.session.startUp(file);
    ASSERT_TRUE(sweeptest::WaitForSignal(
        &second.session, &Session::connectionChanged,
        [&] { return second.session.portOpen() && second.session.portName() == analyzerPort(); },
        kSweepTimeoutMs));
    ASSERT_TRUE(drain(second));
    EXPECT_EQ(second.portDialogs, 0);
    EXPECT_TRUE(second.messages.empty()) << second.messageTexts().join(QLatin1Char('\n')).toStdString();
    // The same state as far as the file holds it: both sessions write the same file.
    const QString again = tempPath(QStringLiteral("again.cfg"));
    ASSERT_TRUE(second.session.WriteConfiguration(again));
    SettingsRecord written, rewritten;
    ASSERT_TRUE(QV::ReadConfiguration(file, written).ok());
    ASSERT_TRUE(QV::ReadConfiguration(again, rewritten).ok());
    EXPECT_EQ(rewritten, written);
    EXPECT_EQ(written.portName, analyzerPort());
    EXPECT_EQ(second.session.GetCenter(), 160'000'000);
    EXPECT_EQ(second.session.GetSpan(), 300'000'000);
    EXPECT_TRUE(second.session.view().title.isEmpty()) << "no sweep has set a range yet";

    ASSERT_TRUE(singleSweep(second));
    EXPECT_EQ(MarkedFrequencies(second.session.trace(), 5), carriers);
    EXPECT_EQ(second.session.view().title, s.view().title);
}

TEST_P(SessionSweep, ALoadedLiveTraceKeepsItsMarkersTruthfulAndShowsItsOwnRange)
{
    startSim();
    RecordedSession &r = newSession();
    r.session.startUp(QString(), analyzerPort());
    ASSERT_TRUE(singleSweep(r));
    Session &s = r.session;
    ASSERT_GE(s.trace().ps[0], 0) << "the sweep found no marker";

    // A file of another range and other levels: 98 .. 103 MHz at -85 dB with a step up at its end.
    TraceStore file;
    file.Measurement.points.resize(static_cast<std::size_t>(s.trace().size()));
    file.Storage.points = file.Measurement.points;
    for (std::size_t i = 0; i < file.Measurement.points.size(); ++i) {
        file.Measurement.points[i].x =
            98.0 + 5.0 * static_cast<double>(i) / static_cast<double>(file.Measurement.points.size() - 1);
        file.Measurement.points[i].y = -85.0 + static_cast<double>(i % 7);
    }
    const QString csv = tempPath(QStringLiteral("other.csv"));
    ASSERT_TRUE(WriteData(csv, file, false).ok);
    ASSERT_TRUE(s.loadTrace(csv, false));

    // Every marker is on its point, and its label tells that point's present frequency and level.
    const MarkerFormat format{s.state().deltaLevelMarkersToolStripMenuItem,
                              s.state().deltaFrequencyMarkersToolStripMenuItem, s.GetSpan(), QLocale()};
    const auto &points = s.trace().Measurement.points;
    const int reference = s.trace().ps[0];
    for (int k = 0; k < TraceStore::psmax; ++k) {
        const int pi = s.trace().ps[static_cast<std::size_t>(k)];
        if (pi < 0 || points[static_cast<std::size_t>(pi)].markerStyle != MarkerStyle::Cross)
            continue;
        SCOPED_TRACE(k);
        const TracePoint &p = points[static_cast<std::size_t>(pi)];
        EXPECT_EQ(p.label,
                  MarkerLabel(p, pi == reference ? nullptr : &points[static_cast<std::size_t>(reference)],
                              s.trace().mPoints, format));
    }
    EXPECT_DOUBLE_EQ(s.view().xMinimum, 98.0);
    EXPECT_DOUBLE_EQ(s.view().xMaximum, 103.0);

    // The next sweep sets the axis from the boxes again.
    ASSERT_TRUE(singleSweep(r));
    EXPECT_DOUBLE_EQ(s.view().xMinimum, 0.0);
    EXPECT_DOUBLE_EQ(s.view().xMaximum, 300.0);
}

TEST_P(SessionSweep, WhileTheDialogProbesTheStatusNamesOnlyThePortReallyOpen)
{
    startSim();
    RecordedSession &r = newSession();
    Session &s = r.session;
    s.startUp(QString(), missingPort());
    ASSERT_FALSE(s.portOpen());
    QStringList shown;
    QObject::connect(&s, &Session::connectionChanged, &s, [&] { shown << s.connectionText(); });
    bool done = false;
    s.device().probePorts({missingPort(), analyzerPort()}, {}, [&](const QStringList &) { done = true; });
    ASSERT_TRUE(sweeptest::WaitUntil([&] { return done; }, kSweepTimeoutMs));
    ASSERT_TRUE(drain(r));
    for (const QString &text : shown) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text == QStringLiteral("Not connected") ||
                    text == QStringLiteral("Connected to ") + analyzerPort());
    }
    EXPECT_EQ(s.connectionText(), QStringLiteral("Connected to ") + analyzerPort());
}

// A stand-in that notes what the session has handed it, when it hands it over.
class PostNotingLink : public StandInLink {
public:
    using StandInLink::StandInLink;
    void Send(const QString &t, DoneCallback done = {}) override
    {
        posted << t;
        StandInLink::Send(t, std::move(done));
    }
    void scan(std::int64_t startHz, std::int64_t stopHz, int points) override
    {
        posted << QStringLiteral("scanraw");
        StandInLink::scan(startHz, stopHz, points);
    }
    QStringList posted;
};

class SessionStart : public SessionHarness {};

// The analyzer waits on the start's commands; the views that draw the new range can follow them.
TEST_F(SessionStart, CommandsAreHandedOverBeforeTheViewsHearOfTheNewRange)
{
    startSim();
    auto link = std::make_unique<PostNotingLink>(standIn_);
    PostNotingLink *noted = link.get();
    RecordedSession r(std::move(link));
    r.session.startUp(QString(), analyzerPort());
    std::vector<QStringList> postedAtView;
    QObject::connect(&r.session, &Session::viewChanged, &r.session,
                     [&] { postedAtView.push_back(noted->posted); });
    ASSERT_TRUE(singleSweep(r));
    ASSERT_FALSE(postedAtView.empty());
    const QStringList start{"attenuate auto", "pause", "rbw auto", "scanraw"};
    EXPECT_EQ(postedAtView.front().mid(postedAtView.front().size() - start.size()), start)
        << postedAtView.front().join(QLatin1Char(',')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Links, SessionSweep, ::testing::Values(false, true),
                         [](const auto &row) { return std::string(row.param ? "OverPty" : "StandIn"); });

} // namespace
