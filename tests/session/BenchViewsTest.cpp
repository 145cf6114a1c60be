#include "SessionHarness.h"

#include <cmath>

namespace {

using namespace QV;
using namespace QV::sessiontest;

using BenchViews = SessionHarness;

int Seen(const std::vector<double> &levels)
{
    int n = 0;
    for (double v : levels)
        n += std::isnan(v) ? 0 : 1;
    return n;
}

TEST_F(BenchViews, HoldsFollowTheLiveTraceAndClearOnEveryFreshStart)
{
    startSim();
    RecordedSession &r = newSession();
    Session &s = r.session;
    s.startUp(QString(), analyzerPort());
    // Min/max hold in the "Average" box is a different thing: the overlays run beside it.
    ASSERT_TRUE(s.setChoice(&SessionState::averageBox, QStringLiteral("4")));
    ASSERT_TRUE(singleSweep(r));
    ASSERT_TRUE(singleSweep(r));
    const HoldOverlay &holds = s.holds();
    ASSERT_EQ(holds.size(), 300);
    EXPECT_EQ(holds.sweeps(), 2);
    EXPECT_EQ(Seen(holds.maxLevels()), 300);
    for (int i = 0; i < 300; ++i) {
        const double y = s.trace().Measurement.points[static_cast<std::size_t>(i)].y;
        ASSERT_GE(holds.maxLevels()[static_cast<std::size_t>(i)], y - 1e-9) << i;
        ASSERT_LE(holds.minLevels()[static_cast<std::size_t>(i)], y + 1e-9) << i;
    }
    // A change of range makes the next sweep a fresh start: the holds start again with it.
    ASSERT_TRUE(s.SetCenter(140'000'000));
    ASSERT_TRUE(singleSweep(r));
    EXPECT_EQ(holds.sweeps(), 1);
    // "Clear Holds" forgets everything at once.
    s.clearHolds();
    EXPECT_EQ(holds.sweeps(), 0);
    EXPECT_EQ(Seen(holds.maxLevels()), 0);
}

TEST_F(BenchViews, SubtractShowsTheDifferenceAroundZeroAndTheAnnotationNamesTheSweep)
{
    startSim();
    RecordedSession &r = newSession();
    Session &s = r.session;
    s.startUp(QString(), analyzerPort());
    EXPECT_TRUE(s.annotation().isEmpty()) << "nothing was swept yet";
    ASSERT_TRUE(singleSweep(r));
    EXPECT_TRUE(s.annotation().startsWith(QStringLiteral("RBW auto  Att auto  300 pts  ")))
        << s.annotation().toStdString();
    EXPECT_TRUE(s.annotation().endsWith(QStringLiteral(" s")));
    EXPECT_DOUBLE_EQ(s.view().yMaximum, 0.0);
    EXPECT_DOUBLE_EQ(s.view().yMinimum, -120.0);

    // Subtraction shows the difference around 0 dB with the level fields' height, at once and after
    // every sweep; the holds start over, since they were taken in other units.
    ASSERT_GT(s.holds().sweeps(), 0);
    s.toggleSubtract();
    ASSERT_TRUE(s.state().subtractToolStripMenuItem);
    EXPECT_DOUBLE_EQ(s.view().yMaximum, 60.0);
    EXPECT_DOUBLE_EQ(s.view().yMinimum, -60.0);
    EXPECT_EQ(s.holds().sweeps(), 0);
    ASSERT_TRUE(singleSweep(r));
    EXPECT_DOUBLE_EQ(s.view().yMaximum, 60.0);
    EXPECT_DOUBLE_EQ(s.view().yMinimum, -60.0);
    s.setText(&SessionState::maxLevelBox, QStringLiteral("10"));
    s.setText(&SessionState::minLevelBox, QStringLiteral("-90"));
    ASSERT_TRUE(singleSweep(r));
    EXPECT_DOUBLE_EQ(s.view().yMaximum, 50.0);
    EXPECT_DOUBLE_EQ(s.view().yMinimum, -50.0);
    // Off again: the level boxes' range, and the holds start over once more.
    ASSERT_GT(s.holds().sweeps(), 0);
    s.toggleSubtract();
    EXPECT_DOUBLE_EQ(s.view().yMaximum, 10.0);
    EXPECT_DOUBLE_EQ(s.view().yMinimum, -90.0);
    EXPECT_EQ(s.holds().sweeps(), 0);
}

TEST_F(BenchViews, ManualMarkersReadEachSweepAndGoWhenTheRangeLeavesThem)
{
    startSim();
    RecordedSession &r = newSession();
    Session &s = r.session;
    s.startUp(QString(), analyzerPort());
    ASSERT_TRUE(singleSweep(r)); // 0 .. 300 MHz
    s.placeManualMarker(1, 30.0);
    s.placeManualMarker(2, 144.0);
    ASSERT_TRUE(singleSweep(r));
    const auto m1 = s.manualMarkers().marker(1);
    const auto m2 = s.manualMarkers().marker(2);
    ASSERT_TRUE(m1 && m2);
    EXPECT_NEAR(m1->level, -25.0, 1.0) << "the scene's 30 MHz carrier";
    EXPECT_NEAR(m2->level, -30.0, 1.0) << "the scene's 144 MHz carrier";
    // A range of 100 .. 200 MHz holds M2 only.
    ASSERT_TRUE(s.SetSpan(100'000'000));
    ASSERT_TRUE(s.SetCenter(150'000'000));
    ASSERT_TRUE(singleSweep(r));
    EXPECT_FALSE(s.manualMarkers().marker(1).has_value());
    EXPECT_TRUE(s.manualMarkers().marker(2).has_value());
    // Zoom Selected needs both.
    r.messages.clear();
    EXPECT_FALSE(s.zoomSelected());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].caption, QStringLiteral("Zoom Selected"));
    EXPECT_EQ(s.GetSpan(), 100'000'000);
}

} // namespace
