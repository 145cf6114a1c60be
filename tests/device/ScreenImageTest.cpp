/*
 * Decodes hand-made screen blocks, two bytes a pixel, and reads pixels back from the resulting 320
 * by 240 image. The tests pin down the split of a pixel's bits into colours, the order of pixels
 * in the block, and the result of a block that ends early. Blocks start out uniform, so a pixel
 * that landed in the wrong place shows.
 */
#include "device/ScreenImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace QV::test {
namespace {

struct PixelCase {
    std::uint8_t first;
    std::uint8_t second;
    int r, g, b;
};

TEST(ScreenImage, Rgb565HighByteFirstExpandsByShifts)
{
    // 0x1234 splits into 00010, 010001 and 10100, which are 2, 17 and 20; shifted up by 3, 2 and 3
    // bits they give 16, 68 and 160. The freed low bits stay zero, so full white is 248, 252, 248
    // and not 255.
    const PixelCase cases[] = {
        {0x12, 0x34, 16, 68, 160}, {0xFF, 0xFF, 248, 252, 248}, {0xF8, 0x00, 248, 0, 0},
        {0x07, 0xE0, 0, 252, 0},   {0x00, 0x1F, 0, 0, 248},     {0x00, 0x00, 0, 0, 0},
    };
    for (const PixelCase &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.first) << " " << int(c.second));
        std::vector<std::uint8_t> block(kScreenBytes, 0);
        block[0] = c.first;
        block[1] = c.second;
        const QImage image = DecodeScreenImage(block);
        ASSERT_EQ(image.size(), QSize(320, 240));
        EXPECT_EQ(image.format(), QImage::Format_RGB888);
        EXPECT_EQ(image.pixelColor(0, 0), QColor(c.r, c.g, c.b));
    }
}

TEST(ScreenImage, PixelsAreRowsTopDownLeftToRight)
{
    std::vector<std::uint8_t> block(kScreenBytes, 0);
    block[2 * (320 * 1 + 0)] = 0xF8;       // first pixel of the second row: red
    block[2 * (320 * 0 + 319) + 1] = 0x1F; // last pixel of the first row: blue
    const QImage image = DecodeScreenImage(block);
    EXPECT_EQ(image.pixelColor(0, 1), QColor(248, 0, 0));
    EXPECT_EQ(image.pixelColor(319, 0), QColor(0, 0, 248));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 0, 0));
}

TEST(ScreenImage, ShortBlockLeavesTheLastPixelsBlack)
{
    // 153,590 bytes hold 76,795 pixels. The 239 rows above take 76,480 of them, so the last row
    // gets 315, at x 0 to 314.
    std::vector<std::uint8_t> block(153'590, 0xFF);
    const QImage image = DecodeScreenImage(block);
    EXPECT_EQ(image.pixelColor(314, 239), QColor(248, 252, 248));
    EXPECT_EQ(image.pixelColor(315, 239), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(319, 239), QColor(0, 0, 0));
}

} // namespace
} // namespace QV::test
