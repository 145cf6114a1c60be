/*
 * Checks the simulated analyzer's scene and its screen against fixed numbers. The first half turns
 * decibels into raw readings, sweep settings into point frequencies and resolution bandwidth, and
 * preset names into carriers. The second half renders a trace into a flat pixel array and probes
 * single pixels through PixelAt(), using the layout constants of the screen class, so a changed
 * layout moves the probes with it.
 */
#include "Scene.h"
#include "Screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One row of the level table: a level in dB and the raw 16-bit reading it must become.
struct RawCase {
    double db;
    std::uint16_t raw;
};

class RawLevels : public testing::TestWithParam<RawCase> {};

TEST_P(RawLevels, DbPlus128Times32RoundedAndClamped)
{
    EXPECT_EQ(sim::RawFromDb(GetParam().db), GetParam().raw);
}

// The formula is (dB + 128) * 32. The rows at -100.01 and -100.02 give 895.68 and 895.36, so they
// land on 896 and 895 and tell rounding from truncation. 1919.96875 is the highest level that fits
// exactly, and 1920 would be 65536, so it is clamped.
INSTANTIATE_TEST_SUITE_P(Table, RawLevels,
                         testing::Values(RawCase{0.0, 4096}, RawCase{-128.0, 0}, RawCase{-64.0, 2048},
                                         RawCase{-25.0, 3296}, RawCase{-100.01, 896}, RawCase{-100.02, 895},
                                         RawCase{-200.0, 0}, RawCase{1920.0, 65535},
                                         RawCase{1919.96875, 65535}, RawCase{1919.9, 65533}));

TEST(Scene, PointsAreSpacedAsTheProgramSpacesThem)
{
    sim::DeviceState state;
    // The step is span divided by points, not by points minus one: 300 MHz / 300 = 1 MHz, so the
    // last point stays short of the stop.
    state.SetSweep(0, 300'000'000, 300);
    EXPECT_EQ(sim::Scene::PointHz(state, 0), 0);
    EXPECT_EQ(sim::Scene::PointHz(state, 1), 1'000'000);
    EXPECT_EQ(sim::Scene::PointHz(state, 299), 299'000'000) << "one step below the stop";
    // The step here is 10 / 3 Hz and point 1 lies at about -1.67; cutting that toward zero would
    // give -1 instead of -2.
    state.SetSweep(-5, 5, 3);
    EXPECT_EQ(sim::Scene::PointHz(state, 1), -2);
}

TEST(Scene, FloorFollowsTheRbwAndAutoRbwFollowsTheSpacing)
{
    const sim::Scene scene = *sim::Scene::Preset("default");
    sim::DeviceState state;
    state.rbwKhz = 10.0;
    const double at10k = scene.NoiseFloorDb(state);
    state.rbwKhz = 100.0;
    // Ten times the bandwidth lets in ten times the noise power, which is 10 dB.
    EXPECT_NEAR(scene.NoiseFloorDb(state) - at10k, 10.0, 1e-9);
    EXPECT_NEAR(at10k, -110.0, 1e-9);

    state.rbwKhz.reset();
    state.SetSweep(0, 1'000'000, 10'000); // 100 Hz spacing
    EXPECT_EQ(state.RbwHz(), 3'000.0);
    state.SetSweep(100'000'000, 110'000'000, 1000);
    EXPECT_EQ(state.RbwHz(), 10'000.0);
    state.SetSweep(50'000'000, 50'000'000, 100); // zero span
    EXPECT_EQ(state.RbwHz(), 3'000.0);
}

TEST(Scene, PresetsHoldTheirSignals)
{
    EXPECT_FALSE(sim::Scene::Preset("nonsense").has_value());
    for (std::string_view name : sim::Scene::PresetNames()) {
        const auto scene = sim::Scene::Preset(name);
        ASSERT_TRUE(scene.has_value()) << name;
        for (const sim::Carrier &carrier : scene->Carriers()) {
            EXPECT_GE(carrier.hz, 0);
            EXPECT_LT(carrier.hz, 300'000'000);
        }
    }
    // A missing carrier yields NaN, and comparisons with NaN fail, so a preset that loses a tone
    // fails the checks below.
    const auto level = [](std::string_view name, std::int64_t hz) {
        const sim::Scene scene = *sim::Scene::Preset(name);
        for (const sim::Carrier &c : scene.Carriers()) {
            if (c.hz == hz)
                return c.dbm;
        }
        return std::nan("");
    };
    // Two tones with third-order products at 2f1-f2 and 2f2-f1, about 50 dB down.
    EXPECT_GT(level("twotone", 100'000'000) - level("twotone", 99'000'000), 45.0);
    EXPECT_GT(level("twotone", 101'000'000) - level("twotone", 102'000'000), 45.0);
    EXPECT_DOUBLE_EQ(level("harmonics", 50'000'000) - level("harmonics", 100'000'000), 30.0);
    EXPECT_DOUBLE_EQ(level("harmonics", 50'000'000) - level("harmonics", 150'000'000), 40.0);
}

// Pixels are stored row by row from the top, so (x, y) sits at y * kWidth + x; no bounds are
// checked.
std::uint16_t PixelAt(const std::vector<std::uint16_t> &pixels, int x, int y)
{
    return pixels[static_cast<std::size_t>(y) * sim::Screen::kWidth + x];
}

TEST(Screen, DrawsGridTraceAndMarkersAndSendsHighByteFirst)
{
    using sim::Screen;
    const auto empty = Screen::Render({});
    ASSERT_EQ(empty.size(), std::size_t(Screen::kWidth) * Screen::kHeight);
    EXPECT_EQ(PixelAt(empty, Screen::kLeft, Screen::kTop), Screen::kFrame);
    EXPECT_EQ(PixelAt(empty, 0, 0), Screen::kBackground);

    // A flat -60 dB trace with one peak at 0 dB in its middle.
    std::vector<double> trace(1001, -60.0);
    trace[500] = 0.0;
    const auto pixels = Screen::Render(trace);
    const int flatRow = Screen::kTop + Screen::kGraphHeight / 2 - 1 + 1; // -60 dB is half way down
    int traceColumns = 0;
    for (int x = 1; x < Screen::kGraphWidth - 1; ++x) {
        // The line may lie on either of two neighbouring rows, which leaves room for rounding.
        if (PixelAt(pixels, Screen::kLeft + x, flatRow) == Screen::kTrace ||
            PixelAt(pixels, Screen::kLeft + x, flatRow - 1) == Screen::kTrace)
            ++traceColumns;
    }
    // The loop visits kGraphWidth - 2 columns, so one may miss the flat line, as the peak's does.
    EXPECT_GE(traceColumns, Screen::kGraphWidth - 3);
    // Indices 0 to 1000 spread over columns 0 to kGraphWidth - 1, the same scaling the renderer
    // must use.
    const int peakColumn = Screen::kLeft + 500 * (Screen::kGraphWidth - 1) / 1000;
    EXPECT_EQ(PixelAt(pixels, peakColumn, Screen::kTop + 1), Screen::kTrace);
    EXPECT_EQ(PixelAt(pixels, peakColumn, Screen::kTop - 2), Screen::kMarker);
    EXPECT_EQ(pixels, Screen::Render(trace)) << "deterministic";

    std::vector<std::uint8_t> bytes;
    Screen::AppendImage(std::vector<std::uint16_t>{0x1234, 0xF800}, bytes);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x12, 0x34, 0xF8, 0x00}));
}

} // namespace
