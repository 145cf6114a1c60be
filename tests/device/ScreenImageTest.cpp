#include "device/ScreenImage.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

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
    std::vector<std::uint8_t> block(153'590, 0xFF);
    const QImage image = DecodeScreenImage(block);
    EXPECT_EQ(image.pixelColor(314, 239), QColor(248, 252, 248));
    EXPECT_EQ(image.pixelColor(315, 239), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(319, 239), QColor(0, 0, 0));
}

QImage sampleScreen()
{
    std::vector<std::uint8_t> block(kScreenBytes);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>((i * 37) >> 4);
    return DecodeScreenImage(block);
}

TEST(ScreenImage, SavedFormatFollowsTheTypeNotTheExtension)
{
    struct SaveCase {
        int typeIndex;
        const char *fileName;
        QByteArray format;
    };
    const SaveCase cases[] = {{0, "shot.bmp", "jpeg"}, {1, "shot.jpg", "bmp"}, {2, "shot.jpg", "gif"}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage image = sampleScreen();
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.typeIndex);
        const QString path = dir.filePath(QString::number(c.typeIndex) + c.fileName);
        EXPECT_EQ(SaveScreenImage(image, path, c.typeIndex), QString());
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), c.format);
        const QImage back = reader.read();
        EXPECT_EQ(back.size(), QSize(320, 240));
    }
}

TEST(ScreenImage, GifKeepsAFewColoursExactly)
{
    std::vector<std::uint8_t> block(kScreenBytes, 0);
    for (int i = 0; i < 320 * 120; ++i)
        block[2 * i] = 0xF8; // top half red, bottom half black
    QTemporaryDir dir;
    const QString path = dir.filePath("two.gif");
    ASSERT_EQ(SaveScreenImage(DecodeScreenImage(block), path, 2), QString());
    const QImage back(path);
    EXPECT_EQ(back.pixelColor(10, 10), QColor(248, 0, 0));
    EXPECT_EQ(back.pixelColor(10, 200), QColor(0, 0, 0));
}

TEST(ScreenImage, RefusesToSaveWhenThereIsNoPictureOrThePathIsBad)
{
    QTemporaryDir dir;
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        const QString path = dir.filePath(QStringLiteral("none%1").arg(type));
        EXPECT_FALSE(SaveScreenImage(QImage(), path, type).isEmpty());
        EXPECT_FALSE(QFile::exists(path)) << "no file is created without a picture";
        const QString bad = dir.filePath(QStringLiteral("missing/dir/x%1").arg(type));
        EXPECT_FALSE(SaveScreenImage(sampleScreen(), bad, type).isEmpty());
    }
}

} // namespace
} // namespace QV::test
