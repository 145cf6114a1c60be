#pragma once

#include <qcustomplot.h>

namespace QV {

// The chart's data layer, which the chart can draw into its paint buffer without the whole-widget
// repaint that QCPLayer::replot() asks for: a frame that changed a few columns repaints just those.
class ChartDataLayer : public QCPLayer {
    Q_OBJECT

public:
    using QCPLayer::QCPLayer;

    // Draws every layerable into the layer's paint buffer, over what the buffer holds.
    void drawIntoBuffer() { drawToPaintBuffer(); }
};

} // namespace QV
