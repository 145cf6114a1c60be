#include "LinkRecorder.h"
#include "Simulator.h"

#include "DeviceState.h"
#include "Scene.h"

#include <QRegularExpression>
#include <QTemporaryDir>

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

    ASSERT_TRUE(sendAndWait(link, scanCommand(c.start, c.stop, c.points)));
    ASSERT_EQ(rec.sweepEnds(), 1);
    EXPECT_EQ(rec.abandoned, 0);
    EXPECT_EQ(link.workerWork(), 0);
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(rec.events.front().kind, ScanEvent::Kind::SweepStart);
    EXPECT_EQ(rec.events.back().kind, ScanEvent::Kind::SweepEnd);
    EXPECT_EQ(rec.levels(), expectedLevels(c.start, c.stop, c.points));
    EXPECT_LT(rec.batches, c.points) << "levels come in batches, not one signal each";
    EXPECT_EQ(rec.log.filter(QRegularExpression("^<<x\\d+ $")).size(), c.points);
    EXPECT_EQ(rec.log.at(1), QStringLiteral("<<") + scanCommand(c.start, c.stop, c.points) + "_");

    // The scan's own prompt must not be taken as the next command's answer.
    rec.log.clear();
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("version")));
    ASSERT_GE(rec.log.size(), 2);
    EXPECT_EQ(rec.log.at(0), ">>version");
    EXPECT_TRUE(rec.log.at(1).startsWith("<<version")) << rec.log.at(1).toStdString();
    EXPECT_TRUE(rec.log.join(QString()).contains("ch>"));
    EXPECT_TRUE(rec.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FullSpeedScan,
                         ::testing::Values(ScanCase{"points300", 0, 300'000'000, 300},
                                           ScanCase{"points100000", 100'000, 350'000'000, 100'000}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(Scan, LaterJobsWaitWhileDataFlows)
{
    Simulator sim({"--noise", "0", "--points-per-second", "20000"});
    DeviceLink link;
    link.setPortName(sim.path());
    LinkRecorder rec(link);
    link.Send(scanCommand(0, 300'000'000, 10'000));
    ASSERT_TRUE(waitFor([&] { return rec.batches > 0; }));
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("version")));
    EXPECT_EQ(rec.sweepEnds(), 1);
    EXPECT_EQ(rec.abandoned, 0);
    EXPECT_EQ(rec.levels().size(), 10'000u);
}

TEST(Scan, StalledScanIsAbandonedWhenAnotherJobWaits)
{
    Simulator sim({"--stall-after", "3000", "--points-per-second", "0"});
    DeviceLink link;
    link.setPortName(sim.path());
    link.setLogging(true);
    LinkRecorder rec(link);
    link.Send(scanCommand(0, 300'000'000, 100'000));
    ASSERT_TRUE(waitFor([&] { return rec.batches > 0; }));
    rec.log.clear();

    ASSERT_TRUE(sendAndWait(link, QStringLiteral("version")));
    EXPECT_EQ(rec.abandoned, 1);
    EXPECT_EQ(rec.sweepEnds(), 0);
    EXPECT_EQ(link.workerWork(), 0);
    EXPECT_LE(rec.levels().size(), 1000u);
    // Scan lines read before the stall may still be arriving when the log is cleared; what counts is
    // that the command's exchange follows them whole.
    const qsizetype at = rec.log.indexOf(">>version");
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, rec.log.size());
    EXPECT_TRUE(rec.log.at(at + 1).startsWith("<<version"));
}

TEST(Scan, HangUpMidScanReportsLossReopensAndServesTheNextCommand)
{
    QTemporaryDir dir;
    const QString linkPath = dir.filePath("rodedu");
    Simulator sim({"--link", linkPath, "--hangup-after", "30000", "--back-after", "300",
                   "--points-per-second", "20000"});
    ASSERT_TRUE(sim.running());
    DeviceLink link;
    link.setPortName(linkPath);
    LinkRecorder rec(link);
    QList<bool> openStates;
    QObject::connect(&link, &DeviceLink::openChanged, &link, [&](bool open) { openStates.append(open); });

    link.Send(scanCommand(0, 300'000'000, 100'000));
    ASSERT_TRUE(waitFor([&] { return rec.lost == 1; }));
    EXPECT_EQ(link.workerWork(), 1) << "the reply is still expected";
    // The scan job reopens the port on its own once the analyzer is back.
    ASSERT_TRUE(waitFor([&] { return link.isOpen(); }));

    link.setLogging(true);
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("version")));
    EXPECT_EQ(rec.lost, 1) << "the loss is reported once";
    EXPECT_EQ(rec.abandoned + rec.sweepEnds(), 1);
    EXPECT_EQ(rec.abandoned, 1);
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_TRUE(rec.log.join(QString()).contains("ch>"));
    EXPECT_TRUE(openStates.contains(false));
    EXPECT_TRUE(link.isOpen());
}

} // namespace
} // namespace QV::test
