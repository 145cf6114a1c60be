/*
 * Checks how a typed file name gets its extension and which extension belongs to each picture
 * type. Both are pure text functions, so no file is touched, and the last check chains them as a
 * save would.
 */
#include "storage/FileNames.h"
#include "storage/PictureFile.h"

#include <gtest/gtest.h>

namespace QV {
namespace {

TEST(FileNames, ExtensionIsAddedOnlyToANameWithoutSuffix)
{
    struct Case {
        const char *path;
        const char *ext;
        const char *expected;
    };
    // Only the last path component counts: the dot in "v1.2" is no suffix, nor is the leading dot
    // of ".trace". Trailing dots are dropped before the extension is added, and a path that ends
    // in "/" or ".." names no file and comes back unchanged.
    const Case cases[] = {
        {"/home/u/trace", "csv", "/home/u/trace.csv"},
        {"/home/u/trace", ".csv", "/home/u/trace.csv"},
        {"trace", "csv", "trace.csv"},
        {"/home/u/trace.csv", "csv", "/home/u/trace.csv"},
        {"/home/u/trace.CSV", "csv", "/home/u/trace.CSV"},
        {"/home/u/trace.txt", "csv", "/home/u/trace.txt"},
        {"/home/u/scan 433.92", "csv", "/home/u/scan 433.92"}, // the typed name has a suffix: kept
        {"/home/u/v1.2/trace", "csv", "/home/u/v1.2/trace.csv"},
        {"/home/u/.trace", "csv", "/home/u/.trace.csv"},
        {"/home/u/trace.", "csv", "/home/u/trace.csv"},
        {"/home/u/trace..", "gif", "/home/u/trace.gif"},
        {"/home/u/", "csv", "/home/u/"},
        {"/home/u/..", "csv", "/home/u/.."},
        {"", "csv", ""},
        {"/home/u/trace", "", "/home/u/trace"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WithExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.ext)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(FileNames, PictureTypesHaveTheirExtensions)
{
    const QString expected[] = {"jpg", "bmp", "gif", "png"};
    for (int type = 0; type < 4; ++type)
        EXPECT_EQ(PictureExtension(type), expected[type]) << type;
    // An index just outside 0 to 3 gives an empty extension, not a neighbour's.
    EXPECT_EQ(PictureExtension(-1), QString());
    EXPECT_EQ(PictureExtension(4), QString());
    EXPECT_EQ(WithExtension("/tmp/shot", PictureExtension(2)), "/tmp/shot.gif");
}

} // namespace
} // namespace QV
