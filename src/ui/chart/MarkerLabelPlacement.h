#pragma once

#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace QV {

// Where a marker's label sits: above and to the right of its marker, unless that would leave the
// plot; then on the other side of the marker (the side with more room when neither fits). The
// result is the label's alignment to the marker, as QCPItemText takes it. preferBelow puts it below
// the marker when that fits: a manual marker often sits on a peak whose own label is above.
Qt::Alignment PlaceMarkerLabel(QPointF marker, QSizeF label, const QRectF &plot, bool preferBelow = false);

// The gap between marker and label, on the marker's side of the label box.
QMargins MarkerLabelPadding(Qt::Alignment alignment);

} // namespace QV
