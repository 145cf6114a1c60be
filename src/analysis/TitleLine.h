#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

namespace QV {

// The chart's title: "NOT CONNECTED " while the port is closed, then center and span in MHz with
// two decimals, then the measurement text.
QString TitleLine(bool portOpen, std::int64_t centerFreq, std::int64_t spanHz, const QString &measurementText,
                  const QLocale &locale);

} // namespace QV
