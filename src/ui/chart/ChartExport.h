#pragma once

#include <QSize>
#include <QString>

#include <optional>

class QCustomPlot;

namespace QV {

enum class ChartFormat { Png, Svg, Pdf };

// The format a file name's suffix asks for (case ignored), PNG for any other.
ChartFormat ChartFormatFor(const QString &fileName);

// A typed export size's sides: pixels of a PNG, points of a PDF or SVG page.
inline constexpr int kMinExportSide = 16;
inline constexpr int kMaxExportSide = 10'000;

// The size typed into the two boxes, or why it is refused (a message naming the box).
struct TypedExportSize {
    std::optional<QSize> size;
    QString error;
};
TypedExportSize ParseExportSize(const QString &width, const QString &height);

// Writes the chart as it is drawn, title, annotation, markers, lines and legend included, at
// `size` (the chart's own when empty). Returns the reason when the file could not be written.
QString ExportChart(QCustomPlot &chart, const QString &fileName, QSize size = {});

} // namespace QV
