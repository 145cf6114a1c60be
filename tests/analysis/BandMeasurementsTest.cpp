#include "TraceFixture.h"

#include "analysis/BandMeasurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace QV {
namespace {

using fixture::Floor;
using fixture::MakeTrace;

// Far enough below every level in these scenes that it adds nothing a test can see.
constexpr double kDeepFloor = -200.0;

BandMeasurements Loaded(const std::vector<double> &levels, double startMHz = 0.0, double stepMHz = 1.0)
{
    BandMeasurements m;
    m.load(MakeTrace(levels, startMHz, stepMHz).Measurement.points);
    return m;
}

// Levels at a deep floor with `level` over points first .. last.
std::vector<double> FlatBand(std::size_t n, std::size_t first, std::size_t last, double level)
{
    std::vector<double> levels(n, kDeepFloor);
    for (std::size_t i = first; i <= last; ++i)
        levels[i] = level;
    return levels;
}

struct PowerCase {
    std::string name;
    std::vector<double> levels;
    Band band;
    double scale;
    std::optional<double> expected;
};

class ChannelPower : public ::testing::TestWithParam<PowerCase> {};

TEST_P(ChannelPower, MatchesTheHandSum)
{
    const PowerCase &c = GetParam();
    const std::optional<double> got = Loaded(c.levels).channelPowerDb(c.band, c.scale);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (c.expected) {
        EXPECT_NEAR(*got, *c.expected, 1e-5);
    }
}

// Points sit at 0, 1, 2, ... MHz. 10 points of -30 dB sum to -20 dB; 100 at -100 dB to -80 dB.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelPower,
    ::testing::Values(
        PowerCase{"SingleCarrier", Floor(20, {{7, -10.0}}, kDeepFloor), {0, 19}, 1.0, -10.0},
        PowerCase{"CarrierScaledByRbw",
                  Floor(20, {{7, -10.0}}, kDeepFloor),
                  {0, 19},
                  1000.0 / (1.065 * 3000.0),
                  -10.0 + 10.0 * std::log10(1000.0 / 3195.0)},
        PowerCase{"FlatBandWhole", FlatBand(30, 10, 19, -30.0), {0, 29}, 1.0, -20.0},
        PowerCase{"EdgesOnPoints", FlatBand(30, 0, 29, -30.0), {2, 5}, 1.0, -30.0 + 10.0 * std::log10(4.0)},
        PowerCase{"EdgesBetweenPoints",
                  FlatBand(30, 0, 29, -30.0),
                  {2.5, 5.5},
                  1.0,
                  -30.0 + 10.0 * std::log10(3.0)},
        PowerCase{
            "EdgesReversed", FlatBand(30, 0, 29, -30.0), {5.5, 2.5}, 1.0, -30.0 + 10.0 * std::log10(3.0)},
        PowerCase{"BandReachesPastTheSweep",
                  FlatBand(30, 0, 29, -30.0),
                  {25, 80},
                  1.0,
                  -30.0 + 10.0 * std::log10(5.0)},
        PowerCase{"TwoCarriers",
                  Floor(20, {{3, -10.0}, {15, -10.0}}, kDeepFloor),
                  {0, 19},
                  1.0,
                  -10.0 + 10.0 * std::log10(2.0)},
        PowerCase{"AllAtTheFloor", Floor(100), {0, 99}, 1.0, -80.0},
        PowerCase{"EmptyBandBetweenPoints", Floor(20), {3.2, 3.8}, 1.0, std::nullopt},
        PowerCase{"BandOutsideTheSweep", Floor(20), {40, 50}, 1.0, std::nullopt},
        PowerCase{"NoPoints", {}, {0, 10}, 1.0, std::nullopt}),
    [](const auto &param) { return param.param.name; });

TEST(ChannelScale, SpacingOverNoiseBandwidthOnlyForAKnownRbw)
{
    EXPECT_DOUBLE_EQ(ChannelScale(10'000.0, 30'000.0), 10'000.0 / (1.065 * 30'000.0));
    EXPECT_DOUBLE_EQ(ChannelScale(10'000.0, std::nullopt), 1.0);
    EXPECT_DOUBLE_EQ(ChannelScale(0.0, 30'000.0), 1.0);
}

struct ObwCase {
    std::string name;
    std::vector<double> levels;
    std::optional<Band> band; // the whole sweep when none
    double percent;
    std::optional<OccupiedBandwidth> expected;
};

class OccupiedBandwidthCases : public ::testing::TestWithParam<ObwCase> {};

TEST_P(OccupiedBandwidthCases, MatchesTheHandAnswer)
{
    const ObwCase &c = GetParam();
    const BandMeasurements m = Loaded(c.levels);
    const auto got = m.occupiedBandwidth(c.band.value_or(m.wholeSweep()), c.percent);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!c.expected)
        return;
    EXPECT_NEAR(got->lowMHz, c.expected->lowMHz, 1e-6);
    EXPECT_NEAR(got->highMHz, c.expected->highMHz, 1e-6);
    EXPECT_NEAR(got->widthHz, c.expected->widthHz, 1.0);
}

// A point's power is spread over its spacing, from x - 0.5 to x + 0.5 MHz here.
INSTANTIATE_TEST_SUITE_P(
    Cases, OccupiedBandwidthCases,
    ::testing::Values(
        // 0.5 % of one point's power at each side of it.
        ObwCase{"SingleCarrier", Floor(20, {{7, -10.0}}, kDeepFloor), std::nullopt, 99.0,
                OccupiedBandwidth{0.99e6, 6.505, 7.495}},
        // 10 points from 10 to 19: 0.05 MHz in from each outer bin edge.
        ObwCase{"FlatBand", FlatBand(30, 10, 19, -30.0), std::nullopt, 99.0,
                OccupiedBandwidth{9.9e6, 9.55, 19.45}},
        ObwCase{"FlatBandAt90Percent", FlatBand(30, 10, 19, -30.0), std::nullopt, 90.0,
                OccupiedBandwidth{9.0e6, 10.0, 19.0}},
        // Each carrier holds half: 1 % of its own power lies outside each edge.
        ObwCase{"TwoEqualCarriers", Floor(20, {{3, -10.0}, {15, -10.0}}, kDeepFloor), std::nullopt, 99.0,
                OccupiedBandwidth{12.98e6, 2.51, 15.49}},
        ObwCase{"AllAtTheFloor", Floor(100), std::nullopt, 99.0, OccupiedBandwidth{99.0e6, 0.0, 99.0}},
        // Points 2 .. 5 (edges on points) and 3 .. 5 (edges between points) of a flat level.
        ObwCase{"EdgesOnPoints", FlatBand(30, 0, 29, -30.0), Band{2, 5}, 99.0,
                OccupiedBandwidth{3.96e6, 1.52, 5.48}},
        ObwCase{"EdgesBetweenPoints", FlatBand(30, 0, 29, -30.0), Band{2.5, 5.5}, 99.0,
                OccupiedBandwidth{2.97e6, 2.515, 5.485}},
        // A band reaching past the last point holds the points up to it: 27 .. 29 of a flat level.
        ObwCase{"BandReachesPastTheSweep", FlatBand(30, 0, 29, -30.0), Band{27, 80}, 99.0,
                OccupiedBandwidth{2.97e6, 26.515, 29.485}},
        ObwCase{"EmptyBand", Floor(20), Band{3.2, 3.8}, 99.0, std::nullopt},
        ObwCase{"BandOutsideTheSweep", Floor(20), Band{-9, -5}, 99.0, std::nullopt},
        ObwCase{"NoPercent", Floor(20), std::nullopt, 0.0, std::nullopt}),
    [](const auto &param) { return param.param.name; });

TEST(OccupiedBandwidth, PointsWithoutAReadingHoldNoPower)
{
    std::vector<double> levels = FlatBand(30, 10, 19, -30.0);
    levels[5] = std::numeric_limits<double>::quiet_NaN();
    const BandMeasurements m = Loaded(levels);
    const auto obw = m.occupiedBandwidth(m.wholeSweep(), 99.0);
    ASSERT_TRUE(obw);
    EXPECT_NEAR(obw->widthHz, 9.9e6, 1.0);
}

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

double Db(double points)
{
    return 10.0 * std::log10(points);
}

struct AcprCase {
    std::string name;
    std::vector<double> levels; // points at 0, 1, 2 ... MHz
    AcprSetup setup;
    double scale;
    std::optional<AcprResult> expected; // NaN: a channel without points
};

class AcprCases : public ::testing::TestWithParam<AcprCase> {};

TEST_P(AcprCases, MatchesTheHandSums)
{
    const AcprCase &c = GetParam();
    const std::optional<AcprResult> got = Loaded(c.levels).acpr(c.setup, c.scale);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!c.expected)
        return;
    EXPECT_NEAR(got->mainDb, c.expected->mainDb, 1e-4);
    for (std::size_t k = 0; k < 4; ++k) {
        const double want = c.expected->adjacentDbc[k];
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got->adjacentDbc[k])) << "channel " << k;
        else
            EXPECT_NEAR(got->adjacentDbc[k], want, 1e-4) << "channel " << k;
    }
}

// Main channel 4 MHz wide on 50 MHz (points 48 .. 52, edges on points) unless a case says otherwise;
// adjacent channels 2 MHz wide (3 points) at 10 and 20 MHz each side.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcprCases,
    ::testing::Values(
        AcprCase{"SingleCarrier",
                 Floor(101, {{50, -10.0}}, kDeepFloor),
                 {50.0, 4.0, 10.0, 2.0},
                 1.0,
                 AcprResult{-10.0,
                            {kDeepFloor + Db(3) + 10.0, kDeepFloor + Db(3) + 10.0, kDeepFloor + Db(3) + 10.0,
                             kDeepFloor + Db(3) + 10.0}}},
        // Every point at -30 dB: each channel holds its points' count.
        AcprCase{"FlatBand",
                 Floor(101, {}, -30.0),
                 {50.0, 4.0, 10.0, 2.0},
                 1.0,
                 AcprResult{-30.0 + Db(5), {Db(3) - Db(5), Db(3) - Db(5), Db(3) - Db(5), Db(3) - Db(5)}}},
        AcprCase{"TwoCarriers",
                 Floor(101, {{50, -10.0}, {60, -30.0}}, kDeepFloor),
                 {50.0, 4.0, 10.0, 2.0},
                 1.0,
                 AcprResult{-10.0,
                            {kDeepFloor + Db(3) + 10.0, kDeepFloor + Db(3) + 10.0, -20.0 + 0.0,
                             kDeepFloor + Db(3) + 10.0}}},
        AcprCase{"AllAtTheFloor",
                 Floor(101),
                 {50.0, 4.0, 10.0, 2.0},
                 1.0,
                 AcprResult{-100.0 + Db(5), {Db(3) - Db(5), Db(3) - Db(5), Db(3) - Db(5), Db(3) - Db(5)}}},
        // 48.5 .. 51.5 holds points 49 .. 51; 59.25 .. 60.75 holds point 60 alone.
        AcprCase{"EdgesBetweenPoints",
                 Floor(101, {}, -30.0),
                 {50.0, 3.0, 10.0, 1.5},
                 1.0,
                 AcprResult{-30.0 + Db(3), {-Db(3), -Db(3), -Db(3), -Db(3)}}},
        // Centered on 95 MHz: the upper channels (103 .. 107, 113 .. 117) lie past the last point,
        // 100 MHz; a main channel reaching past it holds the points up to it.
        AcprCase{"ChannelsOutsideTheSweep",
                 Floor(101, {}, -30.0),
                 {95.0, 12.0, 10.0, 4.0},
                 1.0,
                 AcprResult{-30.0 + Db(12), {Db(5) - Db(12), Db(5) - Db(12), kNoValue, kNoValue}}},
        // The scale moves the main channel's power, never a ratio.
        AcprCase{"ScaledByRbw",
                 Floor(101, {{50, -10.0}, {60, -30.0}}, kDeepFloor),
                 {50.0, 4.0, 10.0, 2.0},
                 0.5,
                 AcprResult{-10.0 - Db(2),
                            {kDeepFloor + Db(3) + 10.0, kDeepFloor + Db(3) + 10.0, -20.0,
                             kDeepFloor + Db(3) + 10.0}}},
        AcprCase{"EmptyMainChannel", Floor(101), {50.5, 0.5, 10.0, 2.0}, 1.0, std::nullopt},
        AcprCase{"MainChannelOutsideTheSweep", Floor(101), {150.0, 4.0, 10.0, 2.0}, 1.0, std::nullopt},
        AcprCase{"NoPoints", {}, {50.0, 4.0, 10.0, 2.0}, 1.0, std::nullopt}),
    [](const auto &param) { return param.param.name; });

TEST(Acpr, AdjacentChannelsRelativeToTheMainChannel)
{
    // Main channel 50 +-2 MHz at -20 dB per point (5 points); first adjacent channels at +-10 MHz,
    // 3 points wide, at -40 dB below and -50 dB above; nothing but the floor at +-20 MHz.
    std::vector<double> levels = Floor(101, {}, kDeepFloor);
    for (std::size_t i = 48; i <= 52; ++i)
        levels[i] = -20.0;
    for (std::size_t i = 39; i <= 41; ++i)
        levels[i] = -40.0;
    for (std::size_t i = 59; i <= 61; ++i)
        levels[i] = -50.0;
    const BandMeasurements m = Loaded(levels);
    const auto r = m.acpr({50.0, 4.0, 10.0, 2.0}, 1.0);
    ASSERT_TRUE(r);
    const double main = -20.0 + 10.0 * std::log10(5.0);
    EXPECT_NEAR(r->mainDb, main, 1e-5);
    EXPECT_NEAR(r->adjacentDbc[1], -40.0 + 10.0 * std::log10(3.0) - main, 1e-5);
    EXPECT_NEAR(r->adjacentDbc[2], -50.0 + 10.0 * std::log10(3.0) - main, 1e-5);
    EXPECT_LT(r->adjacentDbc[0], -150.0);
    EXPECT_LT(r->adjacentDbc[3], -150.0);
}

TEST(Acpr, ChannelsOutsideTheSweepHaveNoValueAndAnEmptyMainChannelNoResult)
{
    const BandMeasurements m = Loaded(Floor(21, {{10, -10.0}}));
    const auto r = m.acpr({10.0, 2.0, 8.0, 2.0}, 1.0);
    ASSERT_TRUE(r);
    EXPECT_TRUE(std::isnan(r->adjacentDbc[0]));
    EXPECT_FALSE(std::isnan(r->adjacentDbc[1]));
    EXPECT_FALSE(std::isnan(r->adjacentDbc[2]));
    EXPECT_TRUE(std::isnan(r->adjacentDbc[3]));
    EXPECT_FALSE(m.acpr({10.5, 0.5, 8.0, 2.0}, 1.0));
}

TEST(BandText, TitleLinesAndRemoteNumbers)
{
    const BandMeasurements m = Loaded(FlatBand(30, 10, 19, -30.0), 100.0, 0.2);
    const BandText power = ChannelPowerText(m, {102.0, 104.0}, 1.0, QStringLiteral("dBm"), QLocale::c());
    EXPECT_EQ(power.text, "Channel Power=-20.00dBm in 2.000MHz");
    ASSERT_EQ(power.numbers.size(), 1u);

    const BandText obw = OccupiedBandwidthText(m, m.wholeSweep(), 99.0, QLocale::c());
    EXPECT_EQ(obw.text, "Occupied Bandwidth=1.980MHz (99%), 101.910MHz to 103.890MHz");
    ASSERT_EQ(obw.numbers.size(), 3u);
    EXPECT_NEAR(obw.numbers[0], 1.98e6, 1.0);
    EXPECT_NEAR(obw.numbers[1], 101.91e6, 1.0);
    ASSERT_TRUE(obw.edges);

    const BandText acpr = AcprText(m, {103.0, 1.0, 1.0, 0.4}, 1.0, QStringLiteral("dB"), QLocale::c());
    EXPECT_EQ(acpr.text.toStdString(),
              "ACPR Main=-23.01dB, L2=-172.22dBc, L1=-3.98dBc, U1=-6.99dBc, U2=-172.22dBc");
    EXPECT_EQ(acpr.numbers.size(), 5u);

    const BandText none = ChannelPowerText(m, {0.0, 1.0}, 1.0, QStringLiteral("dB"), QLocale::c());
    EXPECT_EQ(none.text, "Channel Power: no points in the band");
    EXPECT_TRUE(none.numbers.empty());
}

} // namespace
} // namespace QV
