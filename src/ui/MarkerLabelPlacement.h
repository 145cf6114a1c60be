#pragma once

#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace QV {

// Where a marker's label sits: above and to the right of its marker, unless that would leave the
// plot; then on the other side of the marker (the side with more room when neither fits). The
// result is the label's alignment to the marker, as QCPItemText takes it.
Qt::Alignment PlaceMarkerLabel(QPointF marker, QSizeF label, const QRectF &plot);

// The gap between marker and label, on the marker's side of the label box.
QMargins MarkerLabelPadding(Qt::Alignment alignment);

} // namespace QV
