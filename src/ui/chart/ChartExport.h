#pragma once

#include <QSize>
#include <QString>

class QCustomPlot;

namespace QV {

enum class ChartFormat { Png, Svg, Pdf };

// The format a file name's suffix asks for (case ignored), PNG for any other.
ChartFormat ChartFormatFor(const QString &fileName);

// Writes the chart as it is drawn, title, annotation, markers, lines and legend included, at
// `size` (the chart's own when empty). Returns the reason when the file could not be written.
QString ExportChart(QCustomPlot &chart, const QString &fileName, QSize size = {});

} // namespace QV
