#pragma once

#include <qcustomplot.h>

#include <QImage>
#include <QRect>

namespace QV {

// A paint buffer of the chart held as a raster image, so a trace can write its pixel runs straight
// into it, and confined to a part of the plot when everything its layers draw lies there (the data
// all lies inside the plot area): a smaller buffer to clear and to compose.
class ChartBuffer : public QCPAbstractPaintBuffer {
public:
    ChartBuffer(const QSize &size, double devicePixelRatio);

    // The part of the widget the buffer holds (widget coordinates); empty for all of it.
    void setArea(const QRect &area);
    QRect area() const { return area_; }

    QCPPainter *startPainting() override;
    void draw(QCPPainter *painter) const override;
    void clear(const QColor &color) override;

protected:
    void reallocateBuffer() override;

private:
    QRect area_;
    QImage image_;
};

} // namespace QV
