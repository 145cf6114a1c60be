/*
 * Chooses a label's side of its marker, horizontally and vertically on their own, and pads the
 * label on the edge facing the marker. Both functions use the same gaps, so the room tested
 * includes the padding.
 */
#include "ui/chart/MarkerLabelPlacement.h"

namespace QV {

namespace {

constexpr int kGapX = 6;
constexpr int kGapY = 4;

} // namespace

Qt::Alignment PlaceMarkerLabel(QPointF marker, QSizeF label, const QRectF &plot, bool preferBelow)
{
    const double w = label.width() + kGapX;
    const double h = label.height() + kGapY;
    const double roomRight = plot.right() - marker.x();
    const double roomLeft = marker.x() - plot.left();
    const double roomAbove = marker.y() - plot.top();
    const double roomBelow = plot.bottom() - marker.y();
    // A 44 px label needs 50: with 30 free on the right and 40 on the left neither fits, so it
    // goes left.
    const bool right = w <= roomRight || (w > roomLeft && roomRight >= roomLeft);
    // When neither side fits, equal room means above, even with preferBelow.
    const bool above = preferBelow ? h > roomBelow && (h <= roomAbove || roomAbove >= roomBelow)
                                   : h <= roomAbove || (h > roomBelow && roomAbove >= roomBelow);
    // The alignment names the label's corner at the marker: its left edge when it lies to the right.
    return (right ? Qt::AlignLeft : Qt::AlignRight) | (above ? Qt::AlignBottom : Qt::AlignTop);
}

QMargins MarkerLabelPadding(Qt::Alignment alignment)
{
    QMargins m;
    if (alignment & Qt::AlignLeft)
        m.setLeft(kGapX);
    else
        m.setRight(kGapX);
    if (alignment & Qt::AlignBottom)
        m.setBottom(kGapY);
    else
        m.setTop(kGapY);
    return m;
}

} // namespace QV
