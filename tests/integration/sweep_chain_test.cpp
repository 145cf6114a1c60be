#include "sweep_chain_harness.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using QV::sweeptest::ReadSimLog;
using QV::sweeptest::SimEvent;
using QV::sweeptest::SimProcess;
using QV::sweeptest::SweepChain;

std::vector<std::string> Received(const std::vector<SimEvent> &events)
{
    std::vector<std::string> out;
    for (const SimEvent &e : events)
        out.push_back(e.kind == QLatin1String("rx") ? e.text.toStdString() : e.kind.toStdString());
    return out;
}

TEST(SweepChainTest, ContinuousRunSendsEachStartInOrderAndResumesAfterStop)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sim.log"));
    SimProcess sim(
        {QStringLiteral("--points-per-second"), QStringLiteral("0"), QStringLiteral("--log"), log});
    ASSERT_FALSE(sim.path().isEmpty());

    SweepChain chain(sim.path());
    chain.store.SetPoints(300, 0, 20'000'000, false);
    ASSERT_TRUE(chain.run(3, 30'000)) << chain.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(chain.messages.isEmpty()) << chain.messages.join(QLatin1Char('\n')).toStdString();

    const std::vector<std::string> start{"attenuate auto", "pause", "rbw auto", "scanraw 0 300000000 300",
                                         "sweep-end"};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), start.begin(), start.end());
    expected.push_back("version");
    expected.push_back("resume");
    EXPECT_EQ(Received(ReadSimLog(log)), expected);

    EXPECT_EQ(chain.sweepEnds, 3);
    EXPECT_EQ(chain.controller.scansInFlight(), 0);
    EXPECT_TRUE(chain.controller.singleEnabled());
    EXPECT_FALSE(chain.controller.running());
    // Every point was filled by a reading on the 0 .. 300 MHz range of the sweeps.
    EXPECT_EQ(chain.store.measurement, 301);
    EXPECT_DOUBLE_EQ(chain.store.Measurement.points[150].x, 150.0);
    for (const QV::TracePoint &p : chain.store.Measurement.points)
        ASSERT_TRUE(std::isfinite(p.y) && p.y > -140 && p.y < 10) << p.y;
}

TEST(SweepChainTest, PointCountChangeMidRunRebuildsAndContinuesWithoutResume)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sim.log"));
    SimProcess sim(
        {QStringLiteral("--points-per-second"), QStringLiteral("0"), QStringLiteral("--log"), log});
    ASSERT_FALSE(sim.path().isEmpty());

    SweepChain chain(sim.path());
    chain.store.SetPoints(300, 0, 20'000'000, false);
    // The timer of the window: completes the deferred start.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout,
                     [&] { chain.applyEffects(chain.controller.timer2_Tick(chain.settings)); });
    timer.start(100);
    QObject::connect(&chain.link, &QV::DeviceLink::scanBatch, [&](const QV::ScanBatch &) {
        if (chain.sweepEnds == 1)
            chain.settings.points = QStringLiteral("  1000");
    });
    ASSERT_TRUE(chain.run(3, 30'000)) << chain.messages.join(QLatin1Char('\n')).toStdString();

    std::vector<std::string> scans;
    for (const std::string &line : Received(ReadSimLog(log)))
        if (line.rfind("scanraw", 0) == 0 || line == "resume")
            scans.push_back(line);
    ASSERT_GE(scans.size(), 4u);
    EXPECT_EQ(scans.front(), "scanraw 0 300000000 300");
    EXPECT_EQ(scans[scans.size() - 2], "scanraw 0 300000000 1000");
    EXPECT_EQ(scans.back(), "resume");
    EXPECT_EQ(std::count(scans.begin(), scans.end(), "resume"), 1);
    EXPECT_EQ(chain.store.size(), 1000);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
