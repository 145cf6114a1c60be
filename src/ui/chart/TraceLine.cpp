#include "ui/chart/TraceLine.h"

#include <algorithm>
#include <cmath>

namespace QV {

namespace {

bool InDomain(double v, QCP::SignDomain domain)
{
    switch (domain) {
    case QCP::sdNegative:
        return v < 0.0;
    case QCP::sdPositive:
        return v > 0.0;
    case QCP::sdBoth:
        break;
    }
    return true;
}

bool IsWholePixelShift(const QTransform &t)
{
    return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) &&
           t.dy() == std::round(t.dy());
}

// The raster image the painter writes to, when pixels can be set in it directly: one pixel per unit,
// and a colour that covers what is under it.
QImage *DirectTarget(QPainter *painter, const QColor &colour)
{
    QPaintDevice *device = painter->device();
    if (device == nullptr || device->devType() != QInternal::Image || colour.alpha() != 255)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    // A shared image would be copied by the first write, away from what the painter paints on.
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1.0 ||
        !image->isDetached())
        return nullptr;
    return image;
}

} // namespace

TraceLine::TraceLine(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPAbstractPlottable(keyAxis, valueAxis)
{
    setSelectable(QCP::stNone);
    setAntialiased(false);
}

void TraceLine::setVertices(std::span<const int> indices, std::span<const double> x,
                            std::span<const double> y)
{
    vertices_.resize(static_cast<qsizetype>(indices.size()));
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const auto i = static_cast<std::size_t>(indices[k]);
        vertices_[static_cast<qsizetype>(k)] = QPointF(x[i], y[i]);
    }
    ascending_ = std::is_sorted(vertices_.cbegin(), vertices_.cend(),
                                [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
}

double TraceLine::selectTest(const QPointF &, bool, QVariant *) const
{
    return -1.0;
}

QCPRange TraceLine::getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain) const
{
    QCPRange range;
    foundRange = false;
    for (const QPointF &p : vertices_) {
        if (!InDomain(p.x(), inSignDomain))
            continue;
        range = foundRange ? QCPRange(std::min(range.lower, p.x()), std::max(range.upper, p.x()))
                           : QCPRange(p.x(), p.x());
        foundRange = true;
    }
    return range;
}

QCPRange TraceLine::getValueRange(bool &foundRange, QCP::SignDomain inSignDomain,
                                  const QCPRange &inKeyRange) const
{
    const bool anyKey = inKeyRange == QCPRange();
    QCPRange range;
    foundRange = false;
    for (const QPointF &p : vertices_) {
        if (!InDomain(p.y(), inSignDomain) || (!anyKey && !inKeyRange.contains(p.x())))
            continue;
        range = foundRange ? QCPRange(std::min(range.lower, p.y()), std::max(range.upper, p.y()))
                           : QCPRange(p.y(), p.y());
        foundRange = true;
    }
    return range;
}

QRect TraceLine::clipRect() const
{
    return QCPAbstractPlottable::clipRect().adjusted(1, 0, 0, 0);
}

void TraceLine::draw(QCPPainter *painter)
{
    if (vertices_.isEmpty() || keyAxis() == nullptr || valueAxis() == nullptr)
        return;
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    const bool plainRaster =
        IsWholePixelShift(painter->transform()) && !painter->testRenderHint(QPainter::Antialiasing) &&
        !painter->modes().testFlag(QCPPainter::pmVectorized) && mPen.style() == Qt::SolidLine &&
        mPen.widthF() <= 1.0 && mPen.brush().style() == Qt::SolidPattern;
    const auto [from, to] =
        plainRaster ? verticesReaching(painter) : std::pair<qsizetype, qsizetype>{0, vertices_.size()};
    pixels_.resize(to - from);
    for (qsizetype i = from; i < to; ++i)
        pixels_[i - from] = coordsToPixels(vertices_[i].x(), vertices_[i].y());
    if (plainRaster && !clipRect().isEmpty())
        drawColumns(painter);
    else if (pixels_.size() == 1)
        painter->drawPoint(pixels_.front());
    else
        painter->drawPolyline(pixels_.constData(), static_cast<int>(pixels_.size()));
}

std::pair<qsizetype, qsizetype> TraceLine::verticesReaching(QCPPainter *painter) const
{
    const qsizetype n = vertices_.size();
    const QCPAxis *key = keyAxis();
    QPaintDevice *device = painter->device();
    if (device == nullptr || !ascending_ || key->orientation() != Qt::Horizontal || key->rangeReversed() ||
        key->scaleType() != QCPAxis::stLinear)
        return {0, n};
    // The columns the device holds (a frame that redraws a few has a device of just those).
    const int shift = static_cast<int>(painter->transform().dx());
    const double left = -shift - 2;
    const double right = -shift + device->width() + 2;
    const auto pixel = [key](const QPointF &v) { return key->coordToPixel(v.x()); };
    // The last vertex left of those columns and the first right of them close the lines through them.
    const auto first = std::partition_point(vertices_.cbegin(), vertices_.cend(),
                                            [&](const QPointF &v) { return pixel(v) < left; });
    const auto last =
        std::partition_point(first, vertices_.cend(), [&](const QPointF &v) { return pixel(v) <= right; });
    return {std::max<qsizetype>(0, first - vertices_.cbegin() - 1),
            std::min<qsizetype>(n, last - vertices_.cbegin() + 1)};
}

void TraceLine::drawColumns(QCPPainter *painter)
{
    // Qt strokes a near-vertical line pixel by pixel through its general blender; a dense trace is
    // almost nothing but such lines, and a run per pixel column written straight into an image is
    // several times cheaper. Lines that leave the plot are left to the painter.
    const QRect area = clipRect();
    const int w = area.width();
    const int h = area.height();
    top_.assign(static_cast<std::size_t>(w), h);
    bottom_.assign(static_cast<std::size_t>(w), -1);
    const auto extend = [&](int c, int y0, int y1) {
        const auto uc = static_cast<std::size_t>(c);
        top_[uc] = std::min({top_[uc], y0, y1});
        bottom_[uc] = std::max({bottom_[uc], y0, y1});
    };
    const auto column = [&](double px) {
        return static_cast<int>(std::floor(std::clamp(px, -1e6, 1e6))) - area.left();
    };
    const auto row = [&](double py) {
        return static_cast<int>(std::floor(std::clamp(py, -1e6, 1e6))) - area.top();
    };
    const auto local = [&](int c) { return c >= 0 && c < w; };
    strays_.clear();
    if (pixels_.size() == 1 && local(column(pixels_[0].x())))
        extend(column(pixels_[0].x()), row(pixels_[0].y()), row(pixels_[0].y()));
    for (qsizetype k = 1; k < pixels_.size(); ++k) {
        const QPointF a = pixels_[k - 1];
        const QPointF b = pixels_[k];
        const int ca = column(a.x());
        const int cb = column(b.x());
        if (!local(ca) || !local(cb)) {
            strays_.append(QLineF(a, b));
            continue;
        }
        const int ya = row(a.y());
        const int yb = row(b.y());
        if (std::abs(ca - cb) > 1) {
            // Across several columns (a sparse trace) the line covers in each the rows between where
            // it enters and leaves it, neighbours sharing the row at their boundary.
            const QPointF &l = ca < cb ? a : b;
            const QPointF &r = ca < cb ? b : a;
            const double slope = (r.y() - l.y()) / (r.x() - l.x());
            const int cl = std::min(ca, cb);
            const int cr = std::max(ca, cb);
            int in = row(l.y());
            for (int c = cl; c < cr; ++c) {
                const int out = row(l.y() + slope * (area.left() + c + 1 - l.x()));
                extend(c, in, out);
                in = out;
            }
            extend(cr, in, row(r.y()));
        } else if (ca == cb) {
            extend(ca, ya, yb);
        } else {
            // Across a column boundary each side takes half the rise, as a one-pixel-wide line does.
            const int mid = (ya + yb) / 2;
            extend(ca, ya, mid);
            extend(cb, mid, yb);
        }
    }
    Run rows{h, -1};
    long long painted = 0;
    for (int c = 0; c < w; ++c) {
        const auto uc = static_cast<std::size_t>(c);
        top_[uc] = std::max(top_[uc], 0);
        bottom_[uc] = std::min(bottom_[uc], h - 1);
        if (top_[uc] <= bottom_[uc]) {
            rows.top = std::min(rows.top, top_[uc]);
            rows.bottom = std::max(rows.bottom, bottom_[uc]);
            painted += bottom_[uc] - top_[uc] + 1;
        }
    }
    const quint32 colour = qPremultiply(mPen.color().rgba());
    const int *top = top_.data();
    const int *bottom = bottom_.data();
    // Straight into the painter's image when it is one: each column's run is set over what lies
    // beneath, as an opaque line would paint it, with no picture of the runs to blend afterwards.
    const QPoint shift(static_cast<int>(painter->transform().dx()),
                       static_cast<int>(painter->transform().dy()));
    QImage *target = DirectTarget(painter, mPen.color());
    QRect clip = (painter->hasClipping() ? painter->clipBoundingRect().toAlignedRect() : area) & area;
    // The image may hold only some columns of the plot (a frame that redraws just those).
    if (target != nullptr)
        clip &= target->rect().translated(-shift);
    if (target != nullptr && !clip.isEmpty()) {
        const int x0 = clip.left() + shift.x();
        const int c0 = clip.left() - area.left();
        const int c1 = clip.right() - area.left();
        const int rowLo = std::max(rows.top, clip.top() - area.top());
        const int rowHi = std::min(rows.bottom, clip.bottom() - area.top());
        const qsizetype stride = target->bytesPerLine() / 4;
        quint32 *bits = reinterpret_cast<quint32 *>(target->bits());
        // Row y of the plot, at the clip's first column.
        const auto rowAt = [&](int y) { return bits + (area.top() + shift.y() + y) * stride + x0; };
        const long long band = static_cast<long long>(rowHi - rowLo + 1) * (c1 - c0 + 1);
        if (painted * 4 < band) {
            // Short runs in a tall band (a sparse trace): only the runs' pixels, column by column.
            for (int c = c0; c <= c1; ++c) {
                const int from = std::max(top[c], rowLo);
                if (from > std::min(bottom[c], rowHi))
                    continue;
                quint32 *at = rowAt(from) + (c - c0);
                for (int y = from; y <= std::min(bottom[c], rowHi); ++y, at += stride)
                    *at = colour;
            }
        } else {
            // Row by row, in memory order, keeping what lies outside the runs.
            for (int y = rowLo; y <= rowHi; ++y) {
                quint32 *line = rowAt(y);
                for (int c = c0; c <= c1; ++c)
                    line[c - c0] = (top[c] <= y) & (y <= bottom[c]) ? colour : line[c - c0];
            }
        }
    } else {
        drawRuns(painter, area, rows, colour);
    }
    if (!strays_.isEmpty())
        painter->drawLines(strays_);
}

void TraceLine::drawRuns(QCPPainter *painter, const QRect &area, Run rows, quint32 colour)
{
    const int w = area.width();
    if (columns_.size() != area.size()) {
        columns_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        columns_.fill(Qt::transparent);
        paintedRows_ = Run{};
    }
    // Row by row, so the image is written in memory order; the rows the last frame painted are
    // rewritten too, which clears them.
    const int first = std::min(rows.top, paintedRows_.top);
    const int last = std::max(rows.bottom, paintedRows_.bottom);
    const int *top = top_.data();
    const int *bottom = bottom_.data();
    for (int y = first; y <= last; ++y) {
        auto *line = reinterpret_cast<quint32 *>(columns_.scanLine(y));
        for (int c = 0; c < w; ++c)
            line[c] = (top[c] <= y) & (y <= bottom[c]) ? colour : 0u;
    }
    paintedRows_ = rows;
    if (rows.top <= rows.bottom) {
        const QRect band(0, rows.top, w, rows.bottom - rows.top + 1);
        painter->drawImage(area.topLeft() + band.topLeft(), columns_, band);
    }
}

void TraceLine::drawLegendIcon(QCPPainter *painter, const QRectF &rect) const
{
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right() + 1, rect.center().y()));
}

} // namespace QV
