#include "core/LogLines.h"

#include <gtest/gtest.h>

namespace QV {
namespace {

// A reading is spelled only when asked for; whatever asks (the view, the copy, the column width)
// must see what the analyzer's own line would have been.
TEST(LogLines, ReadingsReadAsTheirLinesAndTextsStayApart)
{
    LogLines lines;
    lines.append(QStringLiteral(">>scanraw 0 300000000 4"));
    for (unsigned raw : {0u, 9u, 10u, 65535u})
        lines.appendReading(raw);
    lines.append(QStringLiteral("<<x12 ")); // a text that looks like a reading is still a text
    lines.append(QStringLiteral("<<}"));

    const QStringList expected{
        ">>scanraw 0 300000000 4", "<<x0 ", "<<x9 ", "<<x10 ", "<<x65535 ", "<<x12 ", "<<}"};
    EXPECT_EQ(lines.toStringList(), expected);
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines.line(i).length(), expected[i].size()) << expected[i].toStdString();

    EXPECT_EQ(lines.indexOfText(QStringLiteral("<<x12 ")), 5);
    EXPECT_EQ(lines.indexOfText(QStringLiteral("<<x0 ")), -1) << "readings are not texts";
    EXPECT_EQ(lines.mid(4).toStringList(), expected.mid(4));
    lines.removeFirst(2);
    EXPECT_EQ(lines.toStringList(), expected.mid(2));
    lines.removeFirst(100);
    EXPECT_TRUE(lines.isEmpty());
}

} // namespace
} // namespace QV
