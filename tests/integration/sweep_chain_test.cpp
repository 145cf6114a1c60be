#include "sweep_chain_harness.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using QV::SessionState;
using QV::sweeptest::ReadSimLog;
using QV::sweeptest::SimEvent;
using QV::sweeptest::SimProcess;
using QV::sweeptest::StopAt;
using QV::sweeptest::SweepChain;

constexpr int kRunTimeoutMs = 30'000;

std::vector<std::string> Received(const std::vector<SimEvent> &events)
{
    std::vector<std::string> out;
    for (const SimEvent &e : events)
        out.push_back(e.kind == QLatin1String("rx") ? e.text.toStdString() : e.kind.toStdString());
    return out;
}

std::string Joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

struct StopCase {
    const char *name;
    StopAt stopAt;
    int sweeps; // the N of the press
    int scans;  // sweeps that reach the analyzer
};

class SweepChainStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(SweepChainStop, ContinuousRunSendsEachStartInOrderAndResumesAfterStop)
{
    const StopCase &c = GetParam();
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sim.log"));
    SimProcess sim(
        {QStringLiteral("--points-per-second"), QStringLiteral("0"), QStringLiteral("--log"), log});
    ASSERT_FALSE(sim.path().isEmpty());

    SweepChain chain(sim.path(), log);
    ASSERT_TRUE(chain.run(c.sweeps, c.stopAt, kRunTimeoutMs)) << Joined(chain.messages);
    EXPECT_TRUE(chain.messages.isEmpty()) << Joined(chain.messages);

    // STOP queues "version" behind the scan in flight, which runs to its end before "resume".
    const std::vector<std::string> start{"attenuate auto", "pause", "rbw auto", "scanraw 0 300000000 300",
                                         "sweep-end"};
    std::vector<std::string> expected;
    for (int i = 0; i < c.scans; ++i)
        expected.insert(expected.end(), start.begin(), start.end());
    expected.push_back("version");
    expected.push_back("resume");
    EXPECT_EQ(Received(ReadSimLog(log)), expected);

    const QV::Session &s = chain.session;
    EXPECT_EQ(chain.sweepEnds, c.scans);
    EXPECT_EQ(s.sweep().scansInFlight(), 0);
    EXPECT_TRUE(s.singleEnabled());
    EXPECT_FALSE(s.running());
    EXPECT_EQ(s.runCaption(), QStringLiteral("Run"));
    // Every point was filled by a reading on the 0 .. 300 MHz range of the sweeps.
    EXPECT_EQ(s.trace().measurement, 301);
    EXPECT_DOUBLE_EQ(s.trace().Measurement.points[150].x, 150.0);
    for (const QV::TracePoint &p : s.trace().Measurement.points)
        ASSERT_TRUE(std::isfinite(p.y) && p.y > -140 && p.y < 10) << p.y;
}

INSTANTIATE_TEST_SUITE_P(SweepChainTest, SweepChainStop,
                         ::testing::Values(StopCase{"AtThirdSweepStart", StopAt::SweepStart, 3, 3},
                                           StopCase{"AtThirdSweepEnd", StopAt::SweepEnd, 3, 4}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(SweepChainTest, PointCountChangeMidRunRebuildsAndContinuesWithoutResume)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sim.log"));
    SimProcess sim(
        {QStringLiteral("--points-per-second"), QStringLiteral("0"), QStringLiteral("--log"), log});
    ASSERT_FALSE(sim.path().isEmpty());

    SweepChain chain(sim.path(), log);
    // The second sweep is already chained when the first one's end is reported; the third start
    // finds the new count and is deferred to the session's timer, which rebuilds the trace.
    bool changed = false;
    QObject::connect(&chain.session, &QV::Session::sweepEnded, &chain.session, [&] {
        if (chain.sweepEnds == 1 && !changed) {
            changed = true;
            (void)chain.session.setChoice(&SessionState::mPointsBox, QStringLiteral("  1000"));
        }
    });
    ASSERT_TRUE(chain.run(3, StopAt::SweepStart, kRunTimeoutMs)) << Joined(chain.messages);
    EXPECT_TRUE(chain.messages.isEmpty()) << Joined(chain.messages);

    std::vector<std::string> scans;
    for (const std::string &line : Received(ReadSimLog(log)))
        if (line.rfind("scanraw", 0) == 0 || line == "resume")
            scans.push_back(line);
    const std::vector<std::string> expected{"scanraw 0 300000000 300", "scanraw 0 300000000 300",
                                            "scanraw 0 300000000 1000", "resume"};
    EXPECT_EQ(scans, expected);
    EXPECT_EQ(chain.session.trace().size(), 1000);
    EXPECT_EQ(chain.session.trace().measurement, 1001);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
