/*
 * Paints chart layers into a QImage that covers the whole widget or just area_. For a partial
 * update the order is setBand, clear, startPainting, donePainting, since clear and startPainting
 * both read the band and donePainting drops it. Callers use widget coordinates throughout, while
 * band_ and baseDue_ are in image pixels, counted from the area's top left corner.
 */
#include "ui/chart/ChartBuffer.h"

#include <algorithm>
#include <cstring>

namespace QV {

ChartBuffer::ChartBuffer(const QSize &size, double devicePixelRatio)
    : QCPAbstractPaintBuffer(size, devicePixelRatio)
{
    // Named with its class because virtual dispatch in a constructor goes no further than this
    // class anyway.
    ChartBuffer::reallocateBuffer();
}

void ChartBuffer::setArea(const QRect &area)
{
    if (area == area_)
        return;
    // A move without a change of size keeps the image's memory, but its content belongs to the old
    // place and must be redrawn.
    const bool resized = area.size() != area_.size();
    area_ = area;
    if (resized)
        reallocateBuffer();
    else
        setInvalidated();
}

bool ChartBuffer::setBand(const QRect &band)
{
    band_ = QRect();
    if (mDevicePixelRatio != 1.0)
        return false;
    // With the area at (100, 20), a band starting at (150, 20) starts at (50, 0) in the image.
    band_ = band.translated(area_.isEmpty() ? QPoint(0, 0) : -area_.topLeft()) & image_.rect();
    return true;
}

QCPPainter *ChartBuffer::startPainting()
{
    if (!baseDue_.isEmpty()) {
        // The base is drawn by now: its layers lie below this buffer's.
        const QPoint origin = area_.isEmpty() ? QPoint(0, 0) : area_.topLeft();
        const QRect from = baseDue_.translated(origin) & base_->image_.rect();
        const QRect to = from.translated(-origin);
        // Four bytes per pixel in this format. Rows are copied one by one because the two images
        // can differ in bytes per line.
        const auto bytes = static_cast<std::size_t>(to.width()) * 4;
        uchar *out = image_.bits() + to.top() * image_.bytesPerLine() + to.left() * 4;
        const uchar *in =
            base_->image_.constBits() + from.top() * base_->image_.bytesPerLine() + from.left() * 4;
        for (int y = 0; y < to.height();
             ++y, out += image_.bytesPerLine(), in += base_->image_.bytesPerLine())
            std::memcpy(out, in, bytes);
        baseDue_ = QRect();
    }
    if (band_.isEmpty()) {
        auto *painter = new QCPPainter(&image_);
        if (!area_.isEmpty())
            painter->translate(-area_.topLeft());
        return painter;
    }
    // An image over the band's own pixels of the buffer: whatever is drawn stops at its edges.
    bandView_ = QImage(image_.scanLine(band_.top()) + band_.left() * 4, band_.width(), band_.height(),
                       image_.bytesPerLine(), image_.format());
    auto *painter = new QCPPainter(&bandView_);
    // Shifts the painter so that layers still draw in widget coordinates although the view starts
    // at the band's corner.
    painter->translate(-band_.topLeft() - (area_.isEmpty() ? QPoint(0, 0) : area_.topLeft()));
    return painter;
}

void ChartBuffer::donePainting()
{
    bandView_ = QImage();
    band_ = QRect();
}

void ChartBuffer::draw(QCPPainter *painter) const
{
    painter->drawImage(area_.isEmpty() ? QPoint(0, 0) : area_.topLeft(), image_);
}

void ChartBuffer::drawPart(QCPPainter *painter, const QRect &rect) const
{
    const QPoint origin = area_.isEmpty() ? QPoint(0, 0) : area_.topLeft();
    if (mDevicePixelRatio != 1.0)
        return draw(painter);
    const QRect part = rect.translated(-origin) & image_.rect();
    if (!part.isEmpty())
        painter->drawImage(part.topLeft() + origin, image_, part);
}

void ChartBuffer::clear(const QColor &color)
{
    if (opaque()) {
        // Only notes the region and ignores the color; startPainting fills it with the base's
        // pixels.
        baseDue_ = band_.isEmpty() ? image_.rect() : band_;
        return;
    }
    if (band_.isEmpty()) {
        image_.fill(color);
        return;
    }
    // Direct writes must match the premultiplied format: red 255 at alpha 128 is stored as red
    // 128.
    const quint32 pixel = qPremultiply(color.rgba());
    // One look-up of the pixels: each scanLine() of a writable image checks for sharing again.
    const qsizetype stride = image_.bytesPerLine() / 4;
    quint32 *line = reinterpret_cast<quint32 *>(image_.bits()) + band_.top() * stride + band_.left();
    for (int y = band_.top(); y <= band_.bottom(); ++y, line += stride)
        std::fill(line, line + band_.width(), pixel);
}

void ChartBuffer::reallocateBuffer()
{
    setInvalidated();
    const QSize size = area_.isEmpty() ? mSize : area_.size();
    image_ = QImage(size * mDevicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(mDevicePixelRatio);
    // A new QImage holds undefined pixels until it is filled.
    image_.fill(Qt::transparent);
}

} // namespace QV
