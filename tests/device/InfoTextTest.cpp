/*
 * Checks that InfoText() strips the echoed command, the prompt, blank lines and trailing spaces
 * from a raw answer.
 */
#include "device/PortProbe.h"

#include <gtest/gtest.h>

namespace QV {
namespace {

TEST(InfoText, KeepsTheAnalyzersLinesOnly)
{
    struct Case {
        const char *answer;
        const char *text;
    };
    // The second answer has no echo, so its first line has to stay.
    const Case cases[] = {
        {"info\r\nRodedu v1.2\r\nBuild 7\r\nch> ", "Rodedu v1.2\nBuild 7"},
        {"Rodedu\r\nch>", "Rodedu"},
        {"info\r\n\r\nRodedu  \r\n", "Rodedu"},
        {"info\r\nch> ", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InfoText(QByteArray(c.answer)), QString::fromLatin1(c.text)) << c.answer;
}

} // namespace
} // namespace QV
