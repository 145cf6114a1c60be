#include "ui/chart/ChartExport.h"

#include <QFileInfo>
#include <QSvgGenerator>
#include <qcustomplot.h>

namespace QV {

ChartFormat ChartFormatFor(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return ChartFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return ChartFormat::Pdf;
    return ChartFormat::Png;
}

TypedExportSize ParseExportSize(const QString &width, const QString &height)
{
    const struct {
        const QString &text;
        const char *name;
    } sides[] = {{width, "width"}, {height, "height"}};
    int values[2] = {};
    for (std::size_t i = 0; i < 2; ++i) {
        bool ok = false;
        values[i] = sides[i].text.trimmed().toInt(&ok);
        if (!ok || values[i] < kMinExportSide || values[i] > kMaxExportSide)
            return {std::nullopt, QStringLiteral("The %1 must be a whole number from %2 to %3.")
                                      .arg(QLatin1String(sides[i].name))
                                      .arg(kMinExportSide)
                                      .arg(kMaxExportSide)};
    }
    return {QSize(values[0], values[1]), {}};
}

QString ExportChart(QCustomPlot &chart, const QString &fileName, QSize size)
{
    if (size.isEmpty())
        size = chart.size();
    bool written = false;
    switch (ChartFormatFor(fileName)) {
    case ChartFormat::Png:
        written = chart.savePng(fileName, size.width(), size.height(), 1.0);
        break;
    case ChartFormat::Pdf:
        written = chart.savePdf(fileName, size.width(), size.height(), QCP::epNoCosmetic,
                                QStringLiteral("Rodedu"), chart.objectName());
        break;
    case ChartFormat::Svg: {
        QSvgGenerator svg;
        svg.setFileName(fileName);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Rodedu chart"));
        QCPPainter painter;
        written = painter.begin(&svg);
        if (written) {
            chart.toPainter(&painter, size.width(), size.height());
            written = painter.end();
        }
        break;
    }
    }
    return written ? QString() : QStringLiteral("The chart could not be written to %1.").arg(fileName);
}

} // namespace QV
