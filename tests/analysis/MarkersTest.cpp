/*
 * Checks the label text of a peak marker, the setting and clearing of markers on trace points, and
 * the lookup of a held peak near a frequency. MarkerLabel turns a point, an optional reference and
 * a format into text; AddMarker stores such a text with the marker style and size in the trace.
 * FindPeak works on the filled slots instead and needs no drawn marker.
 */
#include "TraceFixture.h"

#include "analysis/Markers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace QV {
namespace {

using fixture::MakeTrace;

struct LabelCase {
    std::string name;
    double x;
    double y;
    // Passes no reference point to MarkerLabel. The marker then shows its own absolute values even
    // when both delta flags are set, as the Reference case does.
    bool isReference;
    bool deltaLevel;
    bool deltaFrequency;
    const char *locale;
    // Divided by the 1000 points passed below, this sets how coarsely the frequency is shown.
    std::int64_t spanHz;
    const char *label;
};

class MarkerLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MarkerLabels, Text)
{
    const LabelCase &c = GetParam();
    // The level 20.5 dB below zero is what the dBc cases subtract: -40.25 - (-20.5) = -19.75.
    const TracePoint reference{100.0, -20.5, {}, MarkerStyle::Cross, 8};
    const TracePoint point{c.x, c.y, {}, MarkerStyle::None, 0};
    const MarkerFormat format{c.deltaLevel, c.deltaFrequency, c.spanHz,
                              QLocale(QString::fromLatin1(c.locale))};
    // With a 300 MHz span, frequencies are cut, not rounded up: 123.456789 gives 123.4. In the
    // same way 100.04 becomes 100, so its difference to the reference shows as +0.
    EXPECT_EQ(MarkerLabel(point, c.isReference ? nullptr : &reference, 1000, format),
              QString::fromUtf8(c.label));
}

// 10 kHz per point leaves these frequencies as they are; 300 kHz per point cuts to 100 kHz.
INSTANTIATE_TEST_SUITE_P(Table, MarkerLabels,
                         ::testing::Values(LabelCase{"Reference", 100.0, -20.5, true, true, true, "C",
                                                     10'000'000, "100MHz : -20.50dB"},
                                           LabelCase{"DeltaLevel", 102.5, -40.25, false, true, false, "C",
                                                     10'000'000, "102.5MHz : -19.75dBc"},
                                           LabelCase{"DeltaBoth", 102.5, -40.25, false, true, true, "C",
                                                     10'000'000, "+2.5MHz : -19.75dBc"},
                                           LabelCase{"DeltaFrequencyBelow", 97.5, -40.25, false, false, true,
                                                     "C", 10'000'000, "-2.5MHz : -40.25dB"},
                                           LabelCase{"SameRoundedFrequency", 100.04, -40.25, false, false,
                                                     true, "C", 300'000'000, "+0MHz : -40.25dB"},
                                           LabelCase{"RoundedBeforeShown", 123.456789, -3.0, false, false,
                                                     false, "C", 300'000'000, "123.4MHz : -3.00dB"},
                                           LabelCase{"GermanSeparators", 102.5, -40.25, false, true, false,
                                                     "de_DE", 10'000'000, "102,5MHz : -19,75dBc"},
                                           LabelCase{"GermanReference", 1234.5, -20.5, true, true, false,
                                                     "de_DE", 10'000'000, "1234,5MHz : -20,50dB"}),
                         [](const auto &p) { return p.param.name; });

TEST(Markers, AddAndDeleteSetTheMarkerProperties)
{
    TraceStore store = MakeTrace({-30.0, -10.0, -20.0}, 100.0, 1.0);
    const MarkerFormat format{true, false, 10'000'000, QLocale::c()};
    const auto revision = store.revision();

    AddMarker(store, 2, 1, format);
    // Refers to the point inside the trace, so the checks after DeleteMarker see the change
    // without another lookup.
    const TracePoint &p = store.Measurement.points[2];
    EXPECT_EQ(p.label, "102MHz : -10.00dBc");
    EXPECT_EQ(p.markerStyle, MarkerStyle::Cross);
    EXPECT_EQ(p.markerSize, 8);
    // The revision has to rise when a marker changes.
    EXPECT_GT(store.revision(), revision);

    // Here the point is its own reference, so the label gives the absolute level in dB instead of
    // 0 dBc.
    AddMarker(store, 1, 1, format);
    EXPECT_EQ(store.Measurement.points[1].label, "101MHz : -10.00dB");

    DeleteMarker(store, 2);
    EXPECT_TRUE(p.label.isEmpty());
    EXPECT_EQ(p.markerStyle, MarkerStyle::None);
    // Deleting clears the label and the style but leaves the size from AddMarker.
    EXPECT_EQ(p.markerSize, 8);

    // Indices outside the trace are ignored.
    AddMarker(store, 3, 1, format);
    // Index 3 is one past the last point and -1 is below the first, so both ends of the range
    // check are covered.
    AddMarker(store, -1, 1, format);
    DeleteMarker(store, 7);
    EXPECT_EQ(store.size(), 3);
}

struct LookupCase {
    std::string name;
    std::vector<int> held;
    double freq;
    // A slot number, not a point index; -1 means that no held peak lies in the window.
    int expected;
};

class FindPeakWindow : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FindPeakWindow, StrictWindowInLevelOrder)
{
    // x = 0 .. 8 MHz, so fracWidth 0.25 gives a half width of exactly 2 MHz.
    TraceStore store = MakeTrace(std::vector<double>(9, -50.0));
    // The trace is flat, so the levels cannot decide between peaks; the order of the slots does.
    std::copy(GetParam().held.begin(), GetParam().held.end(), store.ps.begin());
    // At 5 MHz the window is 3 to 7, holds points 4 and 6, and the first slot wins. At 6 MHz it is
    // 4 to 8 with the ends left out, so point 4 drops out and slot 1 is found.
    EXPECT_EQ(FindPeak(store, GetParam().freq, 0.25), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FindPeakWindow,
                         ::testing::Values(LookupCase{"NoMarkers", {}, 4.0, -1},
                                           LookupCase{"Centre", {4, 6}, 4.0, 0},
                                           LookupCase{"HighestInsideWins", {4, 6}, 5.0, 0},
                                           LookupCase{"LowerEdgeExcluded", {4, 6}, 6.0, 1},
                                           LookupCase{"UpperEdgeExcluded", {4, 6}, 2.0, -1},
                                           LookupCase{"LaterSlot", {1, 7}, 8.0, 1},
                                           LookupCase{"NothingNear", {1, 7}, 4.0, -1}),
                         [](const auto &p) { return p.param.name; });

} // namespace
} // namespace QV
