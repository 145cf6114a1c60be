/*
 * Checks the measurement texts for IIP3, minimum and maximum, and distortion. Most cases run a
 * full peak search through Search, because IIP3 and distortion work on the peaks that are marked
 * and so depend on the marker count; the minimum and maximum table calls MinMaxText directly on a
 * trace. The traces are a flat floor with single-point peaks, placed so that tones, products and
 * harmonics fall exactly on points.
 */
#include "TraceFixture.h"
#include "core/NumberFormat.h"

#include "analysis/Measurements.h"
#include "analysis/PeakSearch.h"

#include <gtest/gtest.h>

#include <string>

namespace QV {
namespace {

using fixture::Floor;
using fixture::MakeTrace;

// The measurement text a full search produces on `store` with the default peak settings.
QString Search(TraceStore &store, const char *markers, MeasurementChoice choice,
               const QLocale &locale = QLocale::c())
{
    // Peak width and delta keep their defaults, so the expected texts in these tests depend on
    // those defaults finding single-point peaks.
    PeakSearchInputs in;
    in.markers = QV::ParseWholeNumber(QString::fromLatin1(markers));
    in.measurement = choice;
    in.spanHz = 10'000'000;
    in.locale = locale;
    PeakSearch search;
    const PeakSearchResult r = search.FindPeaks(store, in);
    // This has to be an EXPECT: a gtest ASSERT returns without a value and does not compile in a
    // function that returns a QString.
    EXPECT_EQ(r.outcome, PeakSearchOutcome::Complete);
    return r.measurementText;
}

// 95 .. 105 MHz in 10 kHz steps: point 500 is 100 MHz, and the lookup window is about 0.1 MHz.
TraceStore TwoToneTrace(std::vector<std::pair<std::size_t, double>> peaks)
{
    return MakeTrace(Floor(1001, std::move(peaks)), 95.0, 0.01);
}

// The flags stand in the order IIP3, minimum and maximum, distortion.
const MeasurementChoice kIIP3{true, false, false};
const MeasurementChoice kMinMax{false, true, false};
const MeasurementChoice kDistortion{false, false, true};

TEST(IIP3, WorkedExample)
{
    // The tones are at 100 and 101 MHz, their products at 99 and 102. The expected values follow
    // (2 * near tone + far tone - product) / 2: left (-20 - 12 + 60) / 2 = 14, right (-24 - 10 +
    // 62) / 2 = 14.
    TraceStore store = TwoToneTrace({{500, -10.0}, {600, -12.0}, {400, -60.0}, {700, -62.0}});
    EXPECT_EQ(Search(store, "4", kIIP3), "Left IIP3=14.00dB, Right IIP3=14.00dB");
}

TEST(IIP3, GermanDecimalSeparator)
{
    // The half dB on the upper tone makes the sides differ: left (-20 - 12.5 + 60) / 2 = 13.75,
    // right (-25 - 10 + 62) / 2 = 13.50.
    TraceStore store = TwoToneTrace({{500, -10.0}, {600, -12.5}, {400, -60.0}, {700, -62.0}});
    EXPECT_EQ(Search(store, "4", kIIP3, QLocale(QLocale::German, QLocale::Germany)),
              "Left IIP3=13,75dB, Right IIP3=13,50dB");
}

struct InsufficientCase {
    std::string name;
    std::vector<std::pair<std::size_t, double>> peaks;
    const char *markers;
};

class IIP3Insufficient : public ::testing::TestWithParam<InsufficientCase> {};

// Both tones and both products must be among the marked peaks. In ProductNotMarked the -50 dB peak
// takes one of the four markers, which leaves the product at -62 dB in fifth place and unmarked.
TEST_P(IIP3Insufficient, SaysSo)
{
    TraceStore store = TwoToneTrace(GetParam().peaks);
    EXPECT_EQ(Search(store, GetParam().markers, kIIP3), "Insufficient maxima for IIP3 calculation");
}

INSTANTIATE_TEST_SUITE_P(
    Table, IIP3Insufficient,
    ::testing::Values(
        InsufficientCase{"FewerThanFourPeaks", {{500, -10.0}, {600, -12.0}, {400, -60.0}}, "4"},
        InsufficientCase{
            "MarkerCountBelowFour", {{500, -10.0}, {600, -12.0}, {400, -60.0}, {700, -62.0}}, "2"},
        // Four markers, but the upper product is missing: another peak takes its place.
        InsufficientCase{
            "UpperProductMissing", {{500, -10.0}, {600, -12.0}, {400, -60.0}, {900, -70.0}}, "4"},
        InsufficientCase{
            "LowerProductMissing", {{500, -10.0}, {600, -12.0}, {100, -70.0}, {700, -62.0}}, "4"},
        // A product that is on the trace but not among the markers shown does not count.
        InsufficientCase{
            "ProductNotMarked", {{500, -10.0}, {600, -12.0}, {400, -60.0}, {200, -50.0}, {700, -62.0}}, "4"}),
    [](const auto &p) { return p.param.name; });

// 0 .. 50 MHz in 0.1 MHz steps unless a case says otherwise; fundamental at 10 MHz (point 100).
struct DistortionCase {
    std::string name;
    std::vector<std::pair<std::size_t, double>> peaks;
    const char *markers;
    const char *text;
    // These two come last with defaults so that the other rows can leave them out.
    double startMHz = 0.0;
    double stepMHz = 0.1;
};

class Distortion : public ::testing::TestWithParam<DistortionCase> {};

TEST_P(Distortion, Text)
{
    // With the default axis, points 100, 200 and 300 are 10, 20 and 30 MHz: a fundamental with its
    // second and third harmonic.
    TraceStore store = MakeTrace(Floor(501, GetParam().peaks), GetParam().startMHz, GetParam().stepMHz);
    // Values are relative to the fundamental: -40 - (-10) = -30.00 dB. A missing third harmonic
    // just shortens the text, but a missing second one replaces it with a message even if the
    // third is there. Without a marked peak the text is empty.
    EXPECT_EQ(Search(store, GetParam().markers, kDistortion), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Distortion,
    ::testing::Values(
        DistortionCase{
            "BothHarmonics", {{100, -10.0}, {200, -40.0}, {300, -50.0}}, "4", "IMD2=-30.00dB, IMD3=-40.00dB"},
        DistortionCase{"OnlySecond", {{100, -10.0}, {200, -40.0}}, "4", "IMD2=-30.00dB"},
        DistortionCase{"OnlyThird",
                       {{100, -10.0}, {300, -50.0}},
                       "4",
                       "Cannot find IDM2 maxima for distortion calculation"},
        DistortionCase{"ThirdNotMarked", {{100, -10.0}, {200, -40.0}, {300, -50.0}}, "2", "IMD2=-30.00dB"},
        // At 20 MHz the second harmonic is at 40 and the third at 60 MHz, past the trace's end.
        DistortionCase{"ThirdBeyondTrace", {{200, -10.0}, {400, -35.0}}, "4", "IMD2=-25.00dB"},
        DistortionCase{"NoMarker", {{100, -10.0}, {200, -40.0}}, "0", ""},
        DistortionCase{"NoPeak", {}, "4", ""},
        // At 0.05 MHz the fundamental lies inside the window around its own second harmonic.
        DistortionCase{"FundamentalIsNoHarmonic",
                       {{55, -10.0}, {300, -40.0}},
                       "4",
                       "Cannot find IDM2 maxima for distortion calculation",
                       -0.5,
                       0.01}),
    [](const auto &p) { return p.param.name; });

struct MinMaxCase {
    std::string name;
    std::vector<double> levels;
    const char *text;
};

class MinMax : public ::testing::TestWithParam<MinMaxCase> {};

TEST_P(MinMax, Text)
{
    // The minimum starts at 120 and the maximum at -140, and point 0 is not looked at. A trace of
    // one point or none therefore shows the start values and a range of -140 - 120 = -260. Levels
    // that stay below -140 or above 120 leave one start value in the result, as the last two cases
    // show.
    TraceStore store = MakeTrace(GetParam().levels);
    EXPECT_EQ(MinMaxText(store, QLocale::c()), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MinMax,
    ::testing::Values(
        MinMaxCase{"OnePoint", {-50.0}, "Min=120.00dB, Max=-140.00dB, Range=-260.00dB"},
        MinMaxCase{"Empty", {}, "Min=120.00dB, Max=-140.00dB, Range=-260.00dB"},
        MinMaxCase{"PointZeroLeftOut", {-200.0, -50.0, -20.0}, "Min=-50.00dB, Max=-20.00dB, Range=30.00dB"},
        MinMaxCase{"AllBelowStart", {0.0, -150.0, -160.0}, "Min=-160.00dB, Max=-140.00dB, Range=20.00dB"},
        MinMaxCase{"AllAboveStart", {0.0, 130.0, 125.0}, "Min=120.00dB, Max=130.00dB, Range=10.00dB"}),
    [](const auto &p) { return p.param.name; });

TEST(MeasurementText, FirstCheckedInOrderIIP3MinMaxDistortion)
{
    TraceStore store = MakeTrace(Floor(501, {{100, -10.0}, {200, -40.0}}), 0.0, 0.1);
    ASSERT_EQ(Search(store, "4", {}), "");
    // The trace has two peaks, too few for IIP3. The failure text stands; the search does not fall
    // through to the next checked measurement.
    EXPECT_EQ(Search(store, "4", {true, true, true}), "Insufficient maxima for IIP3 calculation");
    EXPECT_EQ(Search(store, "4", {false, true, true}), "Min=-100.00dB, Max=-10.00dB, Range=90.00dB");
}

} // namespace
} // namespace QV
