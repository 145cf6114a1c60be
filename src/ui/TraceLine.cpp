/*
 * Draws a polyline through selected points of a trace. setVertices copies the points picked by
 * index, draw maps them to pixels with the axes as they are at that moment, and the two range
 * methods give QCustomPlot the extent of the copied points when it fits the axes.
 */
#include "ui/TraceLine.h"

#include <algorithm>

namespace QV {

namespace {

// Zero belongs to neither signed domain, since a logarithmic axis has no place for it.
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

} // namespace

TraceLine::TraceLine(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPAbstractPlottable(keyAxis, valueAxis)
{
    setSelectable(QCP::stNone);
    setAntialiased(false);
}

// Indices {0, 5} keep (x[0], y[0]) and (x[5], y[5]) in that order. Every index must be valid in
// both x and y, as none is checked. The values are copied, so the spans need not outlive the call.
void TraceLine::setVertices(std::span<const int> indices, std::span<const double> x,
                            std::span<const double> y)
{
    vertices_.resize(static_cast<qsizetype>(indices.size()));
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const auto i = static_cast<std::size_t>(indices[k]);
        vertices_[static_cast<qsizetype>(k)] = QPointF(x[i], y[i]);
    }
}

double TraceLine::selectTest(const QPointF &, bool, QVariant *) const
{
    // A negative distance is QCustomPlot's answer for "not hit", so clicks never land on the line.
    return -1.0;
}

QCPRange TraceLine::getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain) const
{
    QCPRange range;
    foundRange = false;
    for (const QPointF &p : vertices_) {
        if (!InDomain(p.x(), inSignDomain))
            continue;
        // The first accepted point replaces the default range instead of widening it. Otherwise
        // points from 5 to 8 would report 0 to 8.
        range = foundRange ? QCPRange(std::min(range.lower, p.x()), std::max(range.upper, p.x()))
                           : QCPRange(p.x(), p.x());
        foundRange = true;
    }
    return range;
}

QCPRange TraceLine::getValueRange(bool &foundRange, QCP::SignDomain inSignDomain,
                                  const QCPRange &inKeyRange) const
{
    // A default-constructed range is QCustomPlot's way of saying that keys are not restricted.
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

void TraceLine::draw(QCPPainter *painter)
{
    if (vertices_.isEmpty() || keyAxis() == nullptr || valueAxis() == nullptr)
        return;
    // pixels_ is a member so that its memory can be used again by the next frame.
    pixels_.resize(vertices_.size());
    for (qsizetype i = 0; i < vertices_.size(); ++i)
        pixels_[i] = coordsToPixels(vertices_[i].x(), vertices_[i].y());
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    // A polyline needs two points to show anything, so a single vertex is drawn as a dot.
    if (pixels_.size() == 1)
        painter->drawPoint(pixels_.front());
    else
        painter->drawPolyline(pixels_.constData(), static_cast<int>(pixels_.size()));
}

void TraceLine::drawLegendIcon(QCPPainter *painter, const QRectF &rect) const
{
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right() + 1, rect.center().y()));
}

} // namespace QV
