/*
 * Runs DirtyColumns over a table of cases and compares the column spans it returns with the
 * expected ones. A row gives the spans the readings changed, the decorations drawn before and now,
 * and the spans that must come back. At and Picture make the two kinds of decoration: smoothed
 * ones, taken in whole when reached, and pictures, which may be cut.
 */
#include "ui/chart/DirtyColumns.h"

#include <gtest/gtest.h>

#include <vector>

namespace QV {
namespace {

// Both corners belong to the QRect, so its right() is exactly the right passed in. The rows 10 to
// 30 are the same for all labels because only columns matter here.
ChartDecoration At(quintptr id, int left, int right, const char *content = "")
{
    return {id, QRect(QPoint(left, 10), QPoint(right, 30)), QString::fromLatin1(content), true};
}

// A label copied in whole pixels: it may be cut.
ChartDecoration Picture(quintptr id, int left, int right, const char *content = "")
{
    ChartDecoration d = At(id, left, right, content);
    d.smoothed = false;
    return d;
}

// The expected spans are compared by index, so they must be listed from left to right and already
// joined.
struct DirtyCase {
    const char *name;
    std::vector<ColumnSpan> changed;
    std::vector<ChartDecoration> before;
    std::vector<ChartDecoration> now;
    std::vector<ColumnSpan> expected;
};

TEST(DirtyColumns, TakeInEverySmoothedDecorationTheyReachAndBothPlacesOfOneThatChanged)
{
    // Span ends are inclusive, so 15 to 30 and 31 to 40 touch and join.
    const DirtyCase cases[] = {
        {"readings alone", {{100, 140}}, {}, {}, {{100, 140}}},
        {"an unchanged label far away stays out",
         {{100, 140}},
         {At(1, 400, 480)},
         {At(1, 400, 480)},
         {{100, 140}}},
        {"an unchanged label the readings reach is taken whole",
         {{100, 140}},
         {At(1, 130, 210)},
         {At(1, 130, 210)},
         {{100, 210}}},
        {"one within reach of the edge too",
         {{100, 140}},
         {At(1, 142, 200)},
         {At(1, 142, 200)},
         {{100, 200}}},
        {"a label that moved: old and new place, apart",
         {},
         {At(1, 300, 380)},
         {At(1, 600, 680)},
         {{300, 380}, {600, 680}}},
        {"a label whose text changed in place",
         {},
         {At(1, 300, 380, "-20.13dB")},
         {At(1, 300, 380, "-20.15dB")},
         {{300, 380}}},
        {"a label that came", {{10, 20}}, {}, {At(2, 500, 560)}, {{10, 20}, {500, 560}}},
        {"a label that went", {}, {At(2, 500, 560)}, {}, {{500, 560}}},
        {"taking one in reaches the next, which is taken too",
         {{100, 140}},
         {At(1, 130, 210), At(2, 205, 290), At(3, 400, 450)},
         {At(1, 130, 210), At(2, 205, 290), At(3, 400, 450)},
         {{100, 290}}},
        {"a moved label's new place reaches an unchanged one",
         {},
         {At(1, 100, 150), At(2, 320, 400)},
         {At(1, 280, 330), At(2, 320, 400)},
         {{100, 150}, {280, 400}}},
        {"overlapping and touching spans join",
         {{10, 20}, {15, 30}, {31, 40}, {60, 70}},
         {},
         {},
         {{10, 40}, {60, 70}}},
        {"a picture the readings reach is cut at their edge",
         {{100, 140}},
         {Picture(1, 130, 210)},
         {Picture(1, 130, 210)},
         {{100, 140}}},
        {"a picture that moved: both places, and a smoothed cross its old place reaches",
         {{400, 420}},
         {Picture(1, 100, 150), At(2, 145, 160)},
         {Picture(1, 300, 350), At(2, 145, 160)},
         {{100, 160}, {300, 350}, {400, 420}}},
        {"ids on one side only are matched by id",
         {},
         {At(1, 10, 20), At(3, 50, 60)},
         {At(2, 80, 90), At(3, 50, 60)},
         {{10, 20}, {80, 90}}},
    };
    for (const DirtyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The 2 is the reach in columns: readings ending at 140 still take in a label starting at
        // 142.
        const std::vector<ColumnSpan> spans = DirtyColumns(c.changed, c.before, c.now, 2);
        // Stops the test before a longer result could index past the end of expected; the
        // remaining rows are then not run.
        ASSERT_EQ(spans.size(), c.expected.size());
        for (std::size_t k = 0; k < spans.size(); ++k) {
            EXPECT_EQ(spans[k].left, c.expected[k].left) << k;
            EXPECT_EQ(spans[k].right, c.expected[k].right) << k;
        }
    }
}

} // namespace
} // namespace QV
