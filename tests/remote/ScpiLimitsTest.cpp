#include "remote/ScpiLimits.h"
#include "core/InstrumentLimits.h"
#include "remote/ScpiCommandTable.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

using QV::NumericSetting;

// The reference spells each range in its command's row; the ranges must be the instrument's.
TEST(ScpiLimitsTest, ReferenceRangesAreTheInstrumentLimits)
{
    const struct {
        const char *header;
        NumericSetting setting;
        int minimum;
        int maximum;
    } cases[] = {
        {"[SENSe]:SWEep:POINts", NumericSetting::Points, QV::kMinPoints, QV::kMaxPoints},
        {"INPut:ATTenuation", NumericSetting::Attenuation, QV::kMinAttenuationDb, QV::kMaxAttenuationDb},
        {"CALCulate:MARKer:COUNt", NumericSetting::MarkerCount, 0, QV::kMaxMarkers},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        const QV::NumericLimits limits = QV::Limits(c.setting);
        EXPECT_EQ(limits.minimum, c.minimum);
        EXPECT_EQ(limits.maximum, c.maximum);
        const QString range = QStringLiteral("%1-%2").arg(c.minimum).arg(c.maximum);
        const QV::ScpiCommandSpec *row = nullptr;
        for (const QV::ScpiCommandSpec &spec : QV::ScpiCommandTable()) {
            if (QLatin1String(spec.header) == QLatin1String(c.header))
                row = &spec;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(
            QString::fromLatin1(row->arguments).startsWith(QLatin1Char('<') + range + QLatin1Char('>')))
            << row->arguments;
        EXPECT_TRUE(QString::fromLatin1(row->errors).contains(QStringLiteral("beyond ") + range))
            << row->errors;
    }
    const QV::NumericLimits rbw = QV::Limits(NumericSetting::Bandwidth);
    EXPECT_EQ(rbw.minimum, QV::kBandwidths[1].hz);
    EXPECT_EQ(rbw.maximum, QV::kBandwidths.back().hz);
    const QV::NumericLimits counts = QV::Limits(NumericSetting::AverageCount);
    EXPECT_EQ(counts.minimum, QV::AverageCounts().front());
    EXPECT_EQ(counts.maximum, QV::AverageCounts().back());
}

} // namespace
