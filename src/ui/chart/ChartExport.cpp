/*
 * Writes a chart to a picture file whose format follows from the name's suffix. ExportChart has
 * one of three helpers render the whole picture into memory and hands the bytes to ReplaceFile
 * only if that succeeded, so a failed rendering leaves the target untouched. ParseExportSize turns
 * typed text into a size or a message for the user.
 */
#include "ui/chart/ChartExport.h"

#include "storage/FileReplace.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <qcustomplot.h>

#include <optional>

namespace QV {

ChartFormat ChartFormatFor(const QString &fileName)
{
    // Only the part after the last dot counts, in any case: "a.b.SVG" is SVG. No suffix or an
    // unknown one gives PNG.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return ChartFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return ChartFormat::Pdf;
    return ChartFormat::Png;
}

// Returns either a size or a message, never both. The width is checked first, so when both are
// wrong the message names the width.
TypedExportSize ParseExportSize(const QString &width, const QString &height)
{
    const struct {
        const QString &text;
        const char *name;
    } sides[] = {{width, "width"}, {height, "height"}};
    int values[2] = {};
    for (std::size_t i = 0; i < 2; ++i) {
        bool ok = false;
        // Spaces around the number are accepted; an empty text or "12.5" fails the conversion and
        // takes the same error path as a number out of range.
        values[i] = sides[i].text.trimmed().toInt(&ok);
        if (!ok || values[i] < kMinExportSide || values[i] > kMaxExportSide)
            return {std::nullopt, QStringLiteral("The %1 must be a whole number from %2 to %3.")
                                      .arg(QLatin1String(sides[i].name))
                                      .arg(kMinExportSide)
                                      .arg(kMaxExportSide)};
    }
    return {QSize(values[0], values[1]), {}};
}

namespace {

// QCustomPlot's PNG export (savePng at a scale of 1 and its 96 dots per inch), drawn into memory.
std::optional<QByteArray> PngBytes(QCustomPlot &chart, QSize size)
{
    QImage image = chart.toPixmap(size.width(), size.height(), 1.0).toImage();
    if (image.isNull())
        return std::nullopt;
    constexpr double kDotsPerInch = 96.0;
    // Image files store dots per meter: 96 / 0.0254 is about 3779.5, cut to 3779.
    const int dotsPerMeter = static_cast<int>(kDotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return buffer.data();
}

std::optional<QByteArray> SvgBytes(QCustomPlot &chart, QSize size)
{
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QSvgGenerator svg;
    // The device, size and view box have to be in place before the painter begins on the
    // generator.
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QStringLiteral("Rodedu chart"));
    QCPPainter painter;
    if (!painter.begin(&svg))
        return std::nullopt;
    chart.toPainter(&painter, size.width(), size.height());
    // The generator writes the document out when painting ends, so the buffer is complete only
    // after this call.
    if (!painter.end())
        return std::nullopt;
    return buffer.data();
}

// QCustomPlot writes a PDF only to a file, and says nothing when that write fails: it goes to a
// folder of its own first, and counts only when it ends with the format's end mark.
std::optional<QByteArray> PdfBytes(QCustomPlot &chart, QSize size)
{
    // The folder and the file in it are removed on every return, which is why the bytes are read
    // into memory first.
    const QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("chart.pdf"));
    // Cosmetic pens become ordinary ones, so line widths scale with the page when the PDF is
    // zoomed.
    if (!scratch.isValid() || !chart.savePdf(path, size.width(), size.height(), QCP::epNoCosmetic,
                                             QStringLiteral("Rodedu"), chart.objectName()))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // Trimmed first because a line break may follow the end mark.
    if (!bytes.trimmed().endsWith("%%EOF"))
        return std::nullopt;
    return bytes;
}

} // namespace

// Returns an empty string on success and otherwise a message for the user.
QString ExportChart(QCustomPlot &chart, const QString &fileName, QSize size)
{
    // A size with either side at zero or below counts as not given, and the chart's size on screen
    // is used.
    if (size.isEmpty())
        size = chart.size();
    std::optional<QByteArray> bytes;
    switch (ChartFormatFor(fileName)) {
    case ChartFormat::Png:
        bytes = PngBytes(chart, size);
        break;
    case ChartFormat::Pdf:
        bytes = PdfBytes(chart, size);
        break;
    case ChartFormat::Svg:
        bytes = SvgBytes(chart, size);
        break;
    }
    if (!bytes)
        return QStringLiteral("The chart could not be written to %1.").arg(fileName);
    // As every file the program writes: a picture already there is replaced only by a whole one.
    const StorageResult written = ReplaceFile(fileName, *bytes);
    return written.ok ? QString()
                      : QStringLiteral("The chart could not be written to %1: %2")
                            .arg(fileName, written.description);
}

} // namespace QV
