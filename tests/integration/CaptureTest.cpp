/*
 * Checks screen capture over a DeviceLink: a full picture, one cut short and a port that does not
 * open. The first two run a scan before capturing, so the simulator has a known trace on its
 * screen. expectedScreen then computes the same picture locally from the simulator's own scene and
 * drawing code, and the test compares pixels. LinkRecorder collects the results, progress and log
 * lines that the tests wait for.
 */
#include "LinkRecorder.h"
#include "Simulator.h"

#include "DeviceState.h"
#include "Scene.h"
#include "Screen.h"
#include "device/ScreenImage.h"

#include <gtest/gtest.h>

namespace QV::test {
namespace {

// The screen the simulator shows after a noiseless scan of the default scene.
QImage expectedScreen(std::int64_t start, std::int64_t stop, int points)
{
    const std::optional<sim::Scene> scene = sim::Scene::Preset("default");
    sim::DeviceState state;
    state.SetSweep(start, stop, points);
    std::vector<double> trace(static_cast<std::size_t>(points));
    scene->Levels(state, trace);
    // Each level makes the trip through the raw reading format, because the simulated device draws
    // quantized values; unrounded ones could land on a different pixel row.
    for (double &l : trace)
        l = sim::DbFromRaw(sim::RawFromDb(l));
    std::vector<std::uint8_t> wire;
    sim::Screen::AppendImage(sim::Screen::Render(trace), wire);
    // The local picture is encoded and decoded like a received one, so colour precision lost on
    // the wire is lost on both sides of the comparison.
    return DecodeScreenImage(wire);
}

TEST(Capture, DecodesTheAnalyzersScreenPixelForPixel)
{
    Simulator sim({"--noise", "0", "--points-per-second", "0"});
    DeviceLink link;
    link.setPortName(sim.path());
    LinkRecorder rec(link);
    ASSERT_TRUE(scanAndWait(link, rec, 0, 300'000'000, 300));
    link.capture();
    ASSERT_TRUE(waitFor([&] { return !rec.captures.empty(); }));

    const CaptureResult &r = rec.captures.front();
    EXPECT_TRUE(r.message.isEmpty());
    ASSERT_TRUE(r.replaceImage);
    const QImage expected = expectedScreen(0, 300'000'000, 300);
    ASSERT_EQ(r.image.size(), expected.size());
    EXPECT_EQ(r.image, expected);
    ASSERT_FALSE(rec.progress.empty());
    // A full picture is 320 * 240 pixels of 2 bytes, 153,600 bytes, so the last report may lie at
    // most 10 bytes short of the end.
    EXPECT_GE(rec.progress.back(), 153'590);
    EXPECT_TRUE(std::is_sorted(rec.progress.begin(), rec.progress.end()));
    EXPECT_TRUE(link.isOpen());

    // The prompt behind the picture is dropped by the next command.
    link.setLogging(true);
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("version")));
    // Logging was off during the capture, so entry 0 is the command and entry 1 the first text
    // read. A leftover prompt would show up at the start of entry 1.
    ASSERT_GE(rec.log.size(), 2);
    EXPECT_TRUE(rec.log.at(1).startsWith("<<version"));
}

TEST(Capture, ImageThatStopsHalfwayKeepsWhatCameAndSaysHowMuch)
{
    Simulator sim({"--short-capture", "1000", "--noise", "0", "--points-per-second", "0"});
    DeviceLink link;
    link.setPortName(sim.path());
    LinkRecorder rec(link);
    ASSERT_TRUE(scanAndWait(link, rec, 0, 300'000'000, 300));
    link.capture();
    ASSERT_TRUE(waitFor([&] { return !rec.captures.empty(); }));
    const CaptureResult &r = rec.captures.front();
    EXPECT_EQ(r.message, (UserMessage{QStringLiteral("Capture Error"),
                                      QStringLiteral("Incomplete screen capture (1,000 of 153,600 bytes)"),
                                      MessageIcon::Error}));
    ASSERT_TRUE(r.replaceImage);
    // The 500 pixels that came are the screen's; the rest stays black.
    const QImage expected = expectedScreen(0, 300'000'000, 300);
    ASSERT_EQ(r.image.size(), expected.size());
    int kept = 0;
    bool restBlack = true;
    for (int i = 0; i < 320 * 240; ++i) {
        // Walks the picture row by row, so i = 499 is x 179, y 1, the last pixel covered by 1,000
        // bytes. The mask drops alpha, leaving colour alone to be compared.
        const QRgb got = r.image.pixel(i % 320, i / 320) & 0xFFFFFF;
        if (i < 500)
            kept += got == (expected.pixel(i % 320, i / 320) & 0xFFFFFF);
        else
            restBlack = restBlack && got == 0;
    }
    EXPECT_EQ(kept, 500);
    EXPECT_TRUE(restBlack);
}

TEST(Capture, PortThatCannotBeOpenedKeepsThePictureAndSaysWhy)
{
    DeviceLink link;
    link.setPortName(missingPort());
    LinkRecorder rec(link);
    link.capture();
    ASSERT_TRUE(waitFor([&] { return !rec.captures.empty(); }));
    const CaptureResult &r = rec.captures.front();
    // No new image is offered on this failure, so whatever picture was there before can stay.
    EXPECT_FALSE(r.replaceImage);
    EXPECT_EQ(r.message.caption, "Capture Error");
    EXPECT_EQ(r.message.icon, MessageIcon::Error);
    EXPECT_TRUE(r.message.text.startsWith("QSerialPort::DeviceNotFoundError"))
        << r.message.text.toStdString();
    EXPECT_FALSE(link.isOpen());
}

} // namespace
} // namespace QV::test
