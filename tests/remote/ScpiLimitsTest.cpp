/*
 * Holds three statements of the same ranges against each other: the instrument's constants, what
 * Limits() gives for a numeric setting, and the text in the rows of the command table. Three
 * integer ranges go through a table of cases and the percentage and width settings follow one by
 * one. Bandwidth and average count are compared with their value lists only, not with a row. Rows
 * are found by their exact header text, so a header respelled in the command table must be
 * respelled here too.
 */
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
        // Both text columns must spell the range this way, so changing a constant fails here until
        // the row's text follows.
        const QString range = QStringLiteral("%1-%2").arg(c.minimum).arg(c.maximum);
        const QV::ScpiCommandSpec *row = nullptr;
        for (const QV::ScpiCommandSpec &spec : QV::ScpiCommandTable()) {
            if (QLatin1String(spec.header) == QLatin1String(c.header))
                row = &spec;
        }
        // Ends the whole test, not just this case, because the checks below read through the
        // pointer.
        ASSERT_NE(row, nullptr);
        // The closing bracket is part of the match, so a maximum of 10 is not satisfied by a row
        // that says 100.
        EXPECT_TRUE(
            QString::fromLatin1(row->arguments).startsWith(QLatin1Char('<') + range + QLatin1Char('>')))
            << row->arguments;
        EXPECT_TRUE(QString::fromLatin1(row->errors).contains(QStringLiteral("beyond ") + range))
            << row->errors;
    }
    // The band settings: a percentage with two decimals, and widths in Hz where 0 is a tenth of the span.
    const QV::NumericLimits percent = QV::Limits(NumericSetting::ObwPercent);
    EXPECT_EQ(percent.minimum, QV::kMinObwPercent);
    EXPECT_EQ(percent.maximum, QV::kMaxObwPercent);
    EXPECT_EQ(percent.byDefault, QV::kDefaultObwPercent);
    EXPECT_EQ(percent.decimals, 2);
    for (const NumericSetting setting :
         {NumericSetting::AcprMainWidth, NumericSetting::AcprSpacing, NumericSetting::AcprAdjacentWidth}) {
        const QV::NumericLimits hz = QV::Limits(setting);
        EXPECT_EQ(hz.minimum, static_cast<double>(QV::kMinAcprHz));
        EXPECT_EQ(hz.maximum, static_cast<double>(QV::kMaxAcprHz));
        EXPECT_EQ(hz.byDefault, 0.0);
    }
    // Gives the first row with this header, or null, which the caller must rule out before reading
    // the row.
    const auto row = [](const char *header) -> const QV::ScpiCommandSpec * {
        for (const QV::ScpiCommandSpec &spec : QV::ScpiCommandTable()) {
            if (QLatin1String(spec.header) == QLatin1String(header))
                return &spec;
        }
        return nullptr;
    };
    const QV::ScpiCommandSpec *obw = row("CALCulate:MEASurement:OBWidth:PERCent");
    ASSERT_NE(obw, nullptr);
    // Matched without the closing bracket, so the row may carry more text after the maximum.
    EXPECT_TRUE(QString::fromLatin1(obw->arguments)
                    .startsWith(QStringLiteral("<%1-%2>").arg(QV::kMinObwPercent).arg(QV::kMaxObwPercent)));
    for (const char *header : {"CALCulate:MEASurement:ACPR:MAIN:WIDTh", "CALCulate:MEASurement:ACPR:SPACing",
                               "CALCulate:MEASurement:ACPR:ADJacent:WIDTh"}) {
        const QV::ScpiCommandSpec *acpr = row(header);
        ASSERT_NE(acpr, nullptr) << header;
        EXPECT_TRUE(QString::fromLatin1(acpr->errors)
                        .contains(QStringLiteral("beyond %1-%2").arg(QV::kMinAcprHz).arg(QV::kMaxAcprHz)))
            << acpr->errors;
    }
    const QV::NumericLimits rbw = QV::Limits(NumericSetting::Bandwidth);
    // The numeric range starts at entry 1 of the list; entry 0 is not part of it.
    EXPECT_EQ(rbw.minimum, QV::kBandwidths[1].hz);
    EXPECT_EQ(rbw.maximum, QV::kBandwidths.back().hz);
    const QV::NumericLimits counts = QV::Limits(NumericSetting::AverageCount);
    // Taking the two ends as minimum and maximum relies on the list being in ascending order.
    EXPECT_EQ(counts.minimum, QV::AverageCounts().front());
    EXPECT_EQ(counts.maximum, QV::AverageCounts().back());
}

} // namespace
