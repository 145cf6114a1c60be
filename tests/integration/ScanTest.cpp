#include "LinkRecorder.h"
#include "Simulator.h"

#include "DeviceState.h"
#include "Scene.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace QV::test {
namespace {

// The levels the simulator's default scene gives for a scan, as they come over the line.
std::vector<double> expectedLevels(std::int64_t start, std::int64_t stop, int points)
{
    const std::optional<sim::Scene> scene = sim::Scene::Preset("default");
    sim::DeviceState state;
    state.SetSweep(start, stop, points);
    std::vector<double> levels(static_cast<std::size_t>(points));
    scene->Levels(state, levels);
    for (double &l : levels)
        l = sim::DbFromRaw(sim::RawFromDb(l));
    return levels;
}

QString scanCommand(std::int64_t start, std::int64_t stop, int points)
{
    return QStringLiteral("scanraw %1 %2 %3").arg(start).arg(stop).arg(points);
}

struct ScanCase {
    const char *name;
    std::int64_t start;
    std::int64_t stop;
    int points;
};

class FullSpeedScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(FullSpeedScan, DecodesTheScenesLevelsAndLeavesTheLineIdle)
{
    const ScanCase &c = GetParam();
    Simulator sim({"--noise", "0", "--points-per-second", "0"});
    ASSERT_FALSE(sim.path().isEmpty());
    DeviceLink link;
    link.setPortName(sim.path());
    link.setLogging(true);
    LinkRecorder rec(link);

    ASSERT_TRUE(scanAndWait(link, rec, c.start, c.stop, c.points));
    ASSERT_EQ(rec.sweepEnds(), 1);
    EXPECT_TRUE(rec.failures.empty());
    EXPECT_EQ(link.workerWork(), 0);
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(rec.events.front().kind, ScanEvent::Kind::SweepStart);
    EXPECT_EQ(rec.events.back().kind, ScanEvent::Kind::SweepEnd);
    EXPECT_EQ(rec.levels(), expectedLevels(c.start, c.stop, c.points));
    EXPECT_LT(rec.batches, c.points) << "levels come in batches, not one signal each";
    EXPECT_EQ(rec.log.filter(QRegularExpression("^<<x\\d+ $")).size(), c.points);
    EXPECT_EQ(rec.log.at(1), QStringLiteral("<<") + scanCommand(c.start, c.stop, c.points) + "_");

    // The scan's own prompt must not be taken as the next command's answer. (It may still be on its
    // way to the log when the sweep end arrives, so the command's lines are found by their text.)
    rec.log.clear();
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("version")));
    const qsizetype command = rec.log.indexOf(">>version");
    ASSERT_GE(command, 0);
    ASSERT_LT(command + 1, rec.log.size());
    EXPECT_TRUE(rec.log.at(command + 1).startsWith("<<version")) << rec.log.at(command + 1).toStdString();
    EXPECT_TRUE(rec.log.mid(command).join(QString()).contains("ch>"));
    EXPECT_TRUE(rec.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FullSpeedScan,
                         ::testing::Values(ScanCase{"points300", 0, 300'000'000, 300},
                                           ScanCase{"points100000", 100'000, 350'000'000, 100'000}),
                         [](const auto &param) { return std::string(param.param.name); });

// An analyzer at its own pace sends a small piece every few milliseconds; the window gets them
// gathered (a wake-up costs more than the readings it carries), and the sweep end at once.
TEST(Scan, PacedReadingsReachTheWindowGathered)
{
    Simulator sim({"--noise", "0"}); // its default pace, 2,000 readings a second
    DeviceLink link;
    link.setPortName(sim.path());
    LinkRecorder rec(link);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(scanAndWait(link, rec, 0, 300'000'000, 600));
    const qint64 elapsedMs = clock.elapsed();

    EXPECT_EQ(rec.levels(), expectedLevels(0, 300'000'000, 600));
    EXPECT_EQ(rec.events.back().kind, ScanEvent::Kind::SweepEnd);
    // One hand-over per piece would be about elapsedMs / 10; a slower machine only gathers more.
    EXPECT_LE(rec.batches, elapsedMs / 30 + 3) << elapsedMs << " ms";
}

// A real analyzer at narrow RBW takes far longer than 20 ms per reading: nothing queued behind the
// scan may cut it short, and the queued command starts only after the scan's prompt was read.
TEST(Scan, SlowReadingsRunToTheirSweepEndWhileACommandWaits)
{
    QTemporaryDir dir;
    const QString simLog = dir.filePath("sim.log");
    Simulator sim({"--noise", "0", "--points-per-second", "30", "--log", simLog});
    DeviceLink link;
    link.setPortName(sim.path());
    link.setLogging(true);
    LinkRecorder rec(link);
    link.scan(0, 300'000'000, 40);
    ASSERT_TRUE(waitFor([&] { return rec.levels().size() >= 2; }));
    auto versionDone = std::make_shared<int>(-1);
    link.Send(QStringLiteral("version"), [&rec, versionDone] { *versionDone = rec.sweepEnds(); });
    ASSERT_TRUE(waitFor([versionDone] { return *versionDone >= 0; }));

    EXPECT_EQ(*versionDone, 1) << "the command ran after the sweep end";
    EXPECT_EQ(rec.scanOutcomes(), 1);
    EXPECT_TRUE(rec.failures.empty());
    EXPECT_EQ(rec.levels(), expectedLevels(0, 300'000'000, 40));
    EXPECT_TRUE(rec.messages.empty());
    const qsizetype command = rec.log.indexOf(">>version");
    ASSERT_GE(command, 0);
    qsizetype scanPrompt = -1;
    for (qsizetype i = 0; i < command; ++i) {
        if (rec.log.at(i).contains("ch>"))
            scanPrompt = i;
    }
    EXPECT_GE(scanPrompt, 0) << "the scan's prompt was read by the scan\n"
                             << rec.log.join('\n').toStdString();
    ASSERT_LT(command + 1, rec.log.size());
    EXPECT_TRUE(rec.log.at(command + 1).startsWith("<<version")) << rec.log.at(command + 1).toStdString();
}

// Every way a scan can fail ends it exactly once, also with a command queued behind it.
struct FailureCase {
    const char *name;
    QStringList simFlags; // empty with useSimulator false: a port that cannot be opened
    bool useSimulator;
    ScanFailure failure;
    QString message; // the one box it shows, empty for none
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScanFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ScanFailures, EndTheScanExactlyOnce)
{
    const FailureCase &c = GetParam();
    QTemporaryDir dir;
    QStringList flags = c.simFlags;
    flags.replaceInStrings("{link}", dir.filePath("rodedu"));
    std::unique_ptr<Simulator> sim;
    QString port = missingPort();
    if (c.useSimulator) {
        sim = std::make_unique<Simulator>(flags);
        ASSERT_FALSE(sim->path().isEmpty());
        port = flags.contains("--link") ? dir.filePath("rodedu") : sim->path();
    }
    DeviceLink link;
    link.setPortName(port);
    LinkRecorder rec(link);
    link.beginIntent();
    link.scan(0, 300'000'000, 100'000);
    auto queuedDone = std::make_shared<bool>(false);
    link.Send(QStringLiteral("version"), [queuedDone] { *queuedDone = true; });
    ASSERT_TRUE(waitFor([queuedDone] { return *queuedDone; }));

    EXPECT_EQ(rec.scanOutcomes(), 1);
    ASSERT_EQ(rec.failures.size(), 1u);
    EXPECT_EQ(rec.failures.front(), c.failure);
    EXPECT_EQ(link.workerWork(), 0);
    std::vector<UserMessage> expected;
    if (!c.message.isEmpty())
        expected.push_back({"Error", c.message, MessageIcon::None});
    EXPECT_EQ(rec.messages, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanFailures,
    ::testing::Values(
        FailureCase{"portCannotBeOpened", {}, false, ScanFailure::NotSent, "Error sending command to Rodedu"},
        FailureCase{"silentAnalyzer", {"--silent"}, true, ScanFailure::Silent, "No answer from the Rodedu"},
        FailureCase{"stallMidSweep",
                    {"--stall-after", "3000", "--points-per-second", "0"},
                    true,
                    ScanFailure::Silent,
                    "No answer from the Rodedu"},
        FailureCase{"hangUpMidSweep",
                    {"--link", "{link}", "--hangup-after", "3000", "--back-after", "60000"},
                    true,
                    ScanFailure::PortLost,
                    {}}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(Scan, LostPortIsReopenedAndProbedWhileJobsFailQuietly)
{
    QTemporaryDir dir;
    const QString linkPath = dir.filePath("rodedu");
    Simulator sim({"--link", linkPath, "--hangup-after", "30000", "--back-after", "1500",
                   "--points-per-second", "20000"});
    ASSERT_TRUE(sim.running());
    DeviceLink link;
    link.setPortName(linkPath);
    LinkRecorder rec(link);

    link.beginIntent();
    link.scan(0, 300'000'000, 100'000);
    ASSERT_TRUE(waitFor([&] { return rec.scanOutcomes() == 1 && !rec.reconnectingNames.isEmpty(); }));
    ASSERT_EQ(rec.failures, std::vector<ScanFailure>{ScanFailure::PortLost});
    ASSERT_EQ(rec.reconnectingNames, QStringList{linkPath});
    EXPECT_TRUE(link.reconnectingNow());
    EXPECT_FALSE(link.isOpen());

    // The analyzer is away: the window's jobs end at once, without a box.
    link.beginIntent();
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("pause")));
    ASSERT_TRUE(scanAndWait(link, rec, 0, 300'000'000, 300));
    EXPECT_EQ(rec.failures, (std::vector<ScanFailure>(2, ScanFailure::PortLost)));

    ASSERT_TRUE(waitFor([&] { return rec.reconnected == 1; }));
    EXPECT_FALSE(link.reconnectingNow());
    EXPECT_TRUE(link.isOpen());
    EXPECT_EQ(rec.reconnectingNames.size(), 1) << "one report for one loss";
    ASSERT_TRUE(scanAndWait(link, rec, 0, 300'000'000, 300));
    EXPECT_EQ(rec.sweepEnds(), 1);
    EXPECT_TRUE(rec.messages.empty());
}

// A cable pulled while nothing is asked is noticed by itself, so the status tells the truth and a
// replug before the next command finds the analyzer again instead of failing that command.
TEST(Scan, PortLostWhileIdleIsNoticedAndReopenedWithoutAJob)
{
    QTemporaryDir dir;
    const QString linkPath = dir.filePath("rodedu");
    auto sim = std::make_unique<Simulator>(QStringList{"--link", linkPath});
    ASSERT_TRUE(sim->running());
    DeviceLink link;
    link.setPortName(linkPath);
    LinkRecorder rec(link);
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("version")));
    ASSERT_TRUE(link.isOpen());

    sim.reset();
    ASSERT_TRUE(waitFor([&] { return !rec.reconnectingNames.isEmpty(); }))
        << "a port lost between jobs went unnoticed";
    EXPECT_EQ(rec.reconnectingNames, QStringList{linkPath});
    EXPECT_TRUE(link.reconnectingNow());

    sim = std::make_unique<Simulator>(QStringList{"--link", linkPath});
    ASSERT_TRUE(waitFor([&] { return rec.reconnected == 1; }));
    EXPECT_TRUE(link.isOpen());
    link.beginIntent();
    ASSERT_TRUE(scanAndWait(link, rec, 0, 300'000'000, 300));
    EXPECT_EQ(rec.sweepEnds(), 1);
    EXPECT_TRUE(rec.failures.empty());
    EXPECT_TRUE(rec.messages.empty());
}

// An explicit choice of port ends reconnecting: the link stops reopening the lost one.
struct PortChoiceCase {
    const char *name;
    std::function<void(DeviceLink &, const QString &other, const std::function<void()> &done)> choose;
};

void PrintTo(const PortChoiceCase &c, std::ostream *os)
{
    *os << c.name;
}

class PortChoiceWhileReconnecting : public ::testing::TestWithParam<PortChoiceCase> {};

TEST_P(PortChoiceWhileReconnecting, EndsReconnecting)
{
    QTemporaryDir dir;
    const QString linkPath = dir.filePath("rodedu");
    Simulator sim({"--link", linkPath, "--hangup-after", "12", "--back-after", "60000"});
    DeviceLink link;
    link.setPortName(linkPath);
    LinkRecorder rec(link);
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("version")));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let the hang-up happen
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("pause")));
    ASSERT_TRUE(link.reconnectingNow());

    auto chosen = std::make_shared<bool>(false);
    GetParam().choose(link, missingPort(), [chosen] { *chosen = true; });
    ASSERT_TRUE(waitFor([chosen] { return *chosen; }));
    EXPECT_FALSE(link.reconnectingNow());
    EXPECT_EQ(rec.reconnected, 0);
    EXPECT_TRUE(rec.messages.empty());
    // No longer reconnecting, a command that cannot open its port says so again.
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("pause")));
    EXPECT_EQ(rec.messages,
              (std::vector<UserMessage>{{"Error", "Error sending command to Rodedu", MessageIcon::None}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortChoiceWhileReconnecting,
    ::testing::Values(
        PortChoiceCase{"closePort", [](DeviceLink &link, const QString &,
                                       const std::function<void()> &done) { link.closePort(done); }},
        PortChoiceCase{"openPort",
                       [](DeviceLink &link, const QString &other, const std::function<void()> &done) {
                           link.openPort(other, [done](bool, const QString &) { done(); });
                       }},
        PortChoiceCase{"checkSweeper",
                       [](DeviceLink &link, const QString &other, const std::function<void()> &done) {
                           link.CheckSweeper(other, [done](int) { done(); });
                       }},
        PortChoiceCase{"probePorts",
                       [](DeviceLink &link, const QString &other, const std::function<void()> &done) {
                           link.probePorts({other}, {}, [done](const QStringList &) { done(); });
                       }}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace QV::test
