/*
 * Builds the chart title by joining fixed labels around two frequencies scaled from Hz to MHz, so
 * a center of 100500000 reads "Center:100.50MHz" where the locale uses a decimal point.
 */
#include "analysis/TitleLine.h"

#include "sweep/NumberFormat.h"

namespace QV {

QString TitleLine(bool portOpen, std::int64_t centerFreq, std::int64_t spanHz, const QString &measurementText,
                  const QLocale &locale)
{
    const QString prefix = portOpen ? QString() : QStringLiteral("NOT CONNECTED ");
    return prefix + QStringLiteral("Center:") +
           FormatFixed(static_cast<double>(centerFreq) / 1e6, 2, locale) + QStringLiteral("MHz Span:") +
           FormatFixed(static_cast<double>(spanHz) / 1e6, 2, locale) + QStringLiteral("MHz ") +
           measurementText;
}

} // namespace QV
