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
