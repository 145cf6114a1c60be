#include "ui/chart/ChartBuffer.h"

namespace QV {

ChartBuffer::ChartBuffer(const QSize &size, double devicePixelRatio)
    : QCPAbstractPaintBuffer(size, devicePixelRatio)
{
    ChartBuffer::reallocateBuffer();
}

void ChartBuffer::setArea(const QRect &area)
{
    if (area == area_)
        return;
    const bool resized = area.size() != area_.size();
    area_ = area;
    if (resized)
        reallocateBuffer();
    else
        setInvalidated();
}

QCPPainter *ChartBuffer::startPainting()
{
    auto *painter = new QCPPainter(&image_);
    if (!area_.isEmpty())
        painter->translate(-area_.topLeft());
    return painter;
}

void ChartBuffer::draw(QCPPainter *painter) const
{
    painter->drawImage(area_.isEmpty() ? QPoint(0, 0) : area_.topLeft(), image_);
}

void ChartBuffer::clear(const QColor &color)
{
    image_.fill(color);
}

void ChartBuffer::reallocateBuffer()
{
    setInvalidated();
    const QSize size = area_.isEmpty() ? mSize : area_.size();
    image_ = QImage(size * mDevicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(mDevicePixelRatio);
    image_.fill(Qt::transparent);
}

} // namespace QV
