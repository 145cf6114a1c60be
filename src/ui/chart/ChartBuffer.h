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
    // What the buffer paints on, for measuring text as it will be drawn.
    const QPaintDevice *device() const { return &image_; }

    // Confines the next clear and painting to `band` (widget coordinates, inside the area), so a
    // frame that changed a few columns rewrites only those; donePainting() lifts it. False when
    // the buffer cannot (a scaled one): the caller redraws all.
    bool setBand(const QRect &band);

    // Makes the buffer opaque over `base` (a buffer of the whole widget, drawn before this one): a
    // clear takes base's pixels where it clears, at the first painting after it, so the buffer holds
    // both and the widget copies it alone. Only at a device pixel ratio of 1 (opaque() says).
    void setBase(const ChartBuffer *base) { base_ = base; }
    bool opaque() const
    {
        return base_ != nullptr && mDevicePixelRatio == 1.0 && base_->mDevicePixelRatio == 1.0;
    }

    QCPPainter *startPainting() override;
    void donePainting() override;
    void draw(QCPPainter *painter) const override;
    // Copies only the part of the buffer inside `rect` (widget coordinates).
    void drawPart(QCPPainter *painter, const QRect &rect) const;
    void clear(const QColor &color) override;

protected:
    void reallocateBuffer() override;

private:
    QRect area_;
    QImage image_;
    QRect band_;      // in image_'s pixels; empty for all of it
    QImage bandView_; // the band's pixels of image_, shared, for the painter to draw in
    const ChartBuffer *base_ = nullptr;
    QRect baseDue_; // in image_'s pixels: what the next painting first copies from base_
};

} // namespace QV
