#pragma once

#include <qcustomplot.h>

#include <QImage>
#include <QSize>

namespace QV {

// A text item of the chart that keeps a picture of its box and text until one of them changes:
// a label that only moves (a peak marker's, as its level changes every sweep) costs one small
// image copy per frame instead of a text layout. Drawn exactly where the plain text item would be;
// a rotated, scaled or vector painter gets the plain item's drawing.
class ChartLabel : public QCPItemText {
public:
    explicit ChartLabel(QCustomPlot *plot);

    // The text's own extent (without padding), as it is laid out for drawing.
    QSize textSize();
    // The pixels a plain draw on `device` covers (widget coordinates), its picture brought up to
    // date for that device; so a frame knows where the label goes before drawing it.
    QRect drawnArea(const QPaintDevice *device);

protected:
    void draw(QCPPainter *painter) override;

private:
    // What the picture was drawn from.
    struct Look {
        QString text;
        QFont font;
        QColor color;
        QBrush brush;
        QPen pen;
        QMargins padding;
        Qt::Alignment alignment;
        double ratio = 0.0;

        bool operator==(const Look &) const = default;
    };

    Look look(double ratio) const;
    void paintPicture(const Look &look, const QPaintDevice *device);
    void updatePicture(const QPaintDevice *device);
    // Where the picture's top left corner goes, in whole pixels.
    QPoint pictureCorner() const;

    Look pictured_;
    QImage picture_;
    QRect textRect_; // the text's box from the label's origin
    QString sizedText_;
    QFont sizedFont_;
    QSize textSize_;
};

} // namespace QV
