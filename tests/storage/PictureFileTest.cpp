/*
 * Saves generated pictures through SaveScreenImage() into temporary folders and reads them back
 * with Qt. One generator controls the number of colours exactly, the other exceeds what a GIF
 * palette holds, so the tests can demand equal pixels in the first case and only close ones in the
 * second. An empty string from SaveScreenImage() means success; other text is the error.
 */
#include "storage/PictureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace QV {
namespace {

// A screen-sized picture whose pixels use exactly `colours` distinct colours, spread over the cube
// and over the picture so that a wrong palette entry or index shows somewhere.
QImage PictureWithColours(int colours)
{
    QImage image(320, 240, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The step of 7 shares no factor with the colour counts used here, so each row of 320
            // pixels passes through every index from 0 to colours - 1.
            const int i = (x * 7 + y * 13) % colours;
            // Green is 255 - i, which alone keeps the colours distinct; this holds for at most 256
            // colours.
            image.setPixel(x, y, qRgb((i * 97) & 0xFF, 255 - i, (i * 37 + 11) & 0xFF));
        }
    }
    return image;
}

// Many more colours than a GIF palette holds.
QImage Gradient()
{
    QImage image(320, 240, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / 319, y * 255 / 239, (x + y) & 0xFF));
    return image;
}

TEST(PictureFile, SavedFormatFollowsTheTypeNotTheExtension)
{
    struct SaveCase {
        int typeIndex;
        const char *fileName;
        QByteArray format;
    };
    // The extensions contradict the types on purpose: a writer that went by the name would store a
    // BMP for type 0.
    const SaveCase cases[] = {
        {0, "shot.bmp", "jpeg"}, {1, "shot.jpg", "bmp"}, {2, "shot.jpg", "gif"}, {3, "shot.jpg", "png"}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage image = Gradient();
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.typeIndex);
        const QString path = dir.filePath(QString::number(c.typeIndex) + c.fileName);
        EXPECT_EQ(SaveScreenImage(image, path, c.typeIndex), QString());
        QImageReader reader(path);
        // Without this the reader could let the file's extension guide it, and the test would not
        // prove what the bytes are.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), c.format);
        const QImage back = reader.read();
        EXPECT_EQ(back.size(), QSize(320, 240));
    }
}

TEST(PictureFile, GifKeepsEveryColourOfAPictureWithAtMost256)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 1 and 2 colours need the smallest map; 3 and 129 are padded to a power of two; 256 is full.
    for (const int colours : {1, 2, 3, 16, 129, 256}) {
        SCOPED_TRACE(colours);
        const QImage image = PictureWithColours(colours);
        const QString path = dir.filePath(QStringLiteral("c%1.gif").arg(colours));
        ASSERT_EQ(SaveScreenImage(image, path, 2), QString());
        // A GIF loads as a palette image, so it is converted to the source's format before pixels
        // are compared.
        const QImage back = QImage(path).convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(back.size(), image.size());
        // Mismatches are counted, so a broken palette gives one failure and not up to 76,800.
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                wrong += back.pixel(x, y) != image.pixel(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PictureFile, GifOfMoreThan256ColoursIsQuantizedNotRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("many.gif");
    const QImage image = Gradient();
    ASSERT_EQ(SaveScreenImage(image, path, 2), QString());
    const QImage back = QImage(path).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(back.size(), image.size());
    // The palette is the quantizer's, so colours are close, not equal.
    const QColor original = image.pixelColor(200, 100);
    const QColor read = back.pixelColor(200, 100);
    // The three channel differences are summed, out of a possible 765. The source pixel is (159,
    // 106, 44): 200 * 255 / 319, 100 * 255 / 239 and 300 & 0xFF.
    EXPECT_LE(std::abs(original.red() - read.red()) + std::abs(original.green() - read.green()) +
                  std::abs(original.blue() - read.blue()),
              96);
}

TEST(PictureFile, PngKeepsALineDrawingExactlyInAFewKilobytes)
{
    // The analyzer's screen: a black field with a grid and a trace in a few colours.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int x = 0; x < 320; ++x) {
        for (int y = 0; y < 240; y += 30)
            image.setPixel(x, y, qRgb(128, 128, 128));
        // The trace is a sawtooth between rows 100 and 139 that repeats every 40 columns, drawn
        // after the grid so it wins where they cross.
        image.setPixel(x, 120 + (x % 40) - 20, qRgb(255, 255, 0));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.png"));
    ASSERT_EQ(SaveScreenImage(image, path, static_cast<int>(ScreenImageType::Png)), QString());
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), image);
    // The raw pixels take 320 * 240 * 4 = 307,200 bytes, so the limit holds only if the flat areas
    // really are compressed.
    EXPECT_LT(QFileInfo(path).size(), 8 * 1024);
}

TEST(PictureFile, RefusesToSaveWhenThereIsNoPictureOrThePathIsBad)
{
    QTemporaryDir dir;
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        const QString path = dir.filePath(QStringLiteral("none%1").arg(type));
        // A null image must be refused before the file is opened, or an empty file would remain.
        EXPECT_FALSE(SaveScreenImage(QImage(), path, type).isEmpty());
        EXPECT_FALSE(QFile::exists(path)) << "no file is created without a picture";
        // The folder does not exist and the save must not create it; the failure has to come back
        // as text for each type.
        const QString bad = dir.filePath(QStringLiteral("missing/dir/x%1").arg(type));
        EXPECT_FALSE(SaveScreenImage(Gradient(), bad, type).isEmpty());
    }
    // Type 4 is the first index past the known formats; it is refused even though picture and path
    // are good.
    EXPECT_FALSE(SaveScreenImage(Gradient(), dir.filePath("x"), 4).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
}

} // namespace
} // namespace QV
