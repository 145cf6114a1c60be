/*
 * Pins the text of the scan command: start, stop and point count, separated by single spaces.
 */
#include "device/ScanJob.h"

#include <gtest/gtest.h>

namespace {

TEST(ScanCommandTest, RangeAndPointsArePlainDecimals)
{
    // The second row has a negative start and a stop too large for 32 bits.
    const struct {
        std::int64_t startHz;
        std::int64_t stopHz;
        int points;
        const char *line;
    } cases[] = {
        {0, 300'000'000, 300, "scanraw 0 300000000 300"},
        {-500, 9'000'000'000'000, 100000, "scanraw -500 9000000000000 100000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QV::ScanJob::command(c.startHz, c.stopHz, c.points).toStdString(), c.line);
}

} // namespace
