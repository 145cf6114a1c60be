/*
 * Takes channel power, occupied bandwidth and ACPR from the menu choice through one simulated
 * sweep to the session's numbers, the chart's title and the drawn band edges. The menu item, the
 * markers and any change of the band setup come before the sweep, so the result read afterwards
 * belongs to those settings. The channel power tests work out their expected value from point
 * levels turned into milliwatts, because levels in dBm cannot be added.
 */
#include "WindowHarness.h"

#include "ui/chart/SpectrumChart.h"

#include <QAction>
#include <QLocale>

#include <cmath>

namespace {

using namespace QV;
using namespace QV::e2e;

using WindowBands = WindowHarness;

// The harmonics scene: 50 MHz at -20 dBm, 100 MHz at -50 dBm, 150 MHz at -60 dBm; 0 .. 300 MHz in
// 300 points, RBW auto, so every point counts as one bin.

TEST_F(WindowBands, ChannelPowerBetweenTheManualMarkersIsTheSumOfTheScenesPoints)
{
    startSim({QStringLiteral("--scene"), QStringLiteral("harmonics")});
    Form1 &form = startWindow(sim_->path());
    form.menuAction(QStringLiteral("channelPowerToolStripMenuItem"))->trigger();
    form.session().placeManualMarker(1, 45.0);
    form.session().placeManualMarker(2, 55.0);
    ASSERT_TRUE(singleSweep());

    double mw = 0.0;
    // Both markers' own points count, so a band 10 MHz wide sums 11 points, 45 to 55 MHz.
    for (int mhz = 45; mhz <= 55; ++mhz)
        mw += std::pow(10.0, sceneLevel("harmonics", mhz) / 10.0);
    const double expected = 10.0 * std::log10(mw);
    // A check on the expected value itself: were the scene's carrier missing from the sum, the
    // comparison with the window's number would mean little.
    EXPECT_NEAR(expected, -20.0, 3.0) << "the carrier and its filter's skirt";
    const auto &numbers = form.session().bandResult().numbers;
    // The size is asserted before the first element is read, since indexing an empty vector is
    // undefined.
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_NEAR(numbers[0], expected, 0.01);
    // The number goes through the default QLocale, so the expected text follows the decimal sign
    // of the machine that runs the test.
    const QString text =
        QStringLiteral("Channel Power=%1dB in 10.000MHz").arg(QLocale().toString(numbers[0], 'f', 2));
    EXPECT_TRUE(form.chart()->title().endsWith(text)) << form.chart()->title().toStdString();
    EXPECT_FALSE(form.chart()->bandEdges());
}

// With the whole sweep chosen, M1 and M2 no longer bound the band: every point counts.
TEST_F(WindowBands, ChannelPowerOverTheWholeSweepLeavesTheManualMarkersOut)
{
    startSim({QStringLiteral("--scene"), QStringLiteral("harmonics")});
    Form1 &form = startWindow(sim_->path());
    form.menuAction(QStringLiteral("channelPowerToolStripMenuItem"))->trigger();
    form.session().placeManualMarker(1, 45.0);
    form.session().placeManualMarker(2, 55.0);
    // Starts from the current setup and changes the band alone, so the other settings keep their
    // values.
    BandSetup setup = form.session().bandSetup();
    setup.band = BandChoice::WholeSweep;
    ASSERT_TRUE(form.session().setBandSetup(setup));
    ASSERT_TRUE(singleSweep());

    // Sums the points of the measured trace rather than the scene's levels, so the expected value
    // covers exactly the points the sweep delivered.
    double mw = 0.0;
    for (const TracePoint &p : form.session().trace().Measurement.points)
        mw += std::pow(10.0, p.y / 10.0);
    const auto &numbers = form.session().bandResult().numbers;
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_NEAR(numbers[0], 10.0 * std::log10(mw), 0.01);
    // The width in the title tells the two bands apart: 300 MHz for the whole sweep, where the
    // markers would give 10 MHz.
    EXPECT_TRUE(
        form.chart()->title().endsWith(QStringLiteral(" in %1MHz").arg(QLocale().toString(300.0, 'f', 3))))
        << form.chart()->title().toStdString();
}

TEST_F(WindowBands, OccupiedBandwidthEdgesAreDrawnAroundTheStrongCarrier)
{
    startSim({QStringLiteral("--scene"), QStringLiteral("harmonics")});
    Form1 &form = startWindow(sim_->path());
    form.menuAction(QStringLiteral("occupiedBandwidthToolStripMenuItem"))->trigger();
    ASSERT_TRUE(singleSweep());

    const auto &edges = form.session().bandResult().edges;
    // The edges are optional; this stops the test before an empty one is dereferenced below.
    ASSERT_TRUE(edges);
    // The harmonics hold a thousandth of the power and less: 99 % lies around 50 MHz.
    EXPECT_LT(edges->lowMHz, 50.0);
    EXPECT_GT(edges->highMHz, 50.0);
    EXPECT_LT(edges->widthHz, 5e6);
    ASSERT_TRUE(form.chart()->bandEdges());
    // The chart must show the session's own edges, not a second calculation that could drift from
    // them.
    EXPECT_DOUBLE_EQ(form.chart()->bandEdges()->first, edges->lowMHz);
    EXPECT_DOUBLE_EQ(form.chart()->bandEdges()->second, edges->highMHz);
    EXPECT_TRUE(form.chart()->title().contains(QStringLiteral("Occupied Bandwidth=")))
        << form.chart()->title().toStdString();

    // The next choice takes the place of this one, and its edges go.
    form.menuAction(QStringLiteral("minMaxToolStripMenuItem"))->trigger();
    EXPECT_FALSE(form.menuAction(QStringLiteral("occupiedBandwidthToolStripMenuItem"))->isChecked());
    // A full sweep under the new choice shows that a sweep end does not bring the old edges back.
    ASSERT_TRUE(singleSweep());
    EXPECT_FALSE(form.chart()->bandEdges());
}

TEST_F(WindowBands, AcprOnM1FindsTheSecondHarmonicInTheSecondUpperChannel)
{
    startSim({QStringLiteral("--scene"), QStringLiteral("harmonics")});
    Form1 &form = startWindow(sim_->path());
    form.menuAction(QStringLiteral("aCPRToolStripMenuItem"))->trigger();
    // 20 MHz channels every 25 MHz: the upper second one, 90 .. 110 MHz, holds 100 MHz.
    ASSERT_TRUE(form.session().setBandSetup({99.0, 20'000'000, 25'000'000, 20'000'000}));
    // M1 is the centre of the main channel, which makes it 40 to 60 MHz. The upper channels are
    // then 65 to 85 and 90 to 110 MHz, so the harmonic at 150 MHz falls in none of them.
    form.session().placeManualMarker(1, 50.0);
    ASSERT_TRUE(singleSweep());

    const auto &numbers = form.session().bandResult().numbers;
    ASSERT_EQ(numbers.size(), 5u);
    // The main channel is an absolute power in dBm, while the neighbours are relative to it: -50
    // dBm in the last channel less -20 dBm in the main one gives the -30 expected next.
    EXPECT_NEAR(numbers[0], -20.0, 3.0);
    EXPECT_NEAR(numbers[4], -30.0, 3.0) << "the second harmonic is 30 dB below the carrier";
    for (std::size_t k : {1u, 2u, 3u})
        EXPECT_LT(numbers[k], -50.0) << "channel " << k << " holds noise only";
    EXPECT_TRUE(form.chart()->title().contains(QStringLiteral("ACPR Main=")))
        << form.chart()->title().toStdString();
}

} // namespace
