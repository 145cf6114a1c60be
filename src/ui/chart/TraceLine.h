#pragma once

#include <qcustomplot.h>

#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QVector>

#include <span>
#include <utility>
#include <vector>

namespace QV {

// A trace drawn as one line through the vertices it is given (in axis coordinates), as the chart
// picks them from a ColumnEnvelope: a few per pixel column, not one per point.
class TraceLine : public QCPAbstractPlottable {
    Q_OBJECT

public:
    TraceLine(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // The vertices are points `indices` of x and y, in that order.
    void setVertices(std::span<const int> indices, std::span<const double> x, std::span<const double> y);
    void clearVertices()
    {
        vertices_.clear();
        ascending_ = true;
    }
    const QVector<QPointF> &vertices() const { return vertices_; }

    double selectTest(const QPointF &pos, bool onlySelectable, QVariant *details = nullptr) const override;
    QCPRange getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;

protected:
    // The plot area less its first column, where the y axis' line is drawn: the axes lie below the
    // traces' layer, and the line stays in sight.
    QRect clipRect() const override;
    void draw(QCPPainter *painter) override;
    void drawLegendIcon(QCPPainter *painter, const QRectF &rect) const override;

private:
    // A range of rows, empty when top > bottom.
    struct Run {
        int top = 0;
        int bottom = -1;
    };

    // Vertices from .. to - 1: those whose lines cross the columns the painter's device holds.
    std::pair<qsizetype, qsizetype> verticesReaching(QCPPainter *painter) const;
    void drawColumns(QCPPainter *painter);
    // The columns' runs through a picture of them, blended over what the painter holds.
    void drawRuns(QCPPainter *painter, const QRect &area, Run rows, quint32 colour);

    // All kept between frames, so a frame allocates nothing.
    QVector<QPointF> vertices_;
    bool ascending_ =
        true; // the vertices' x never falls, so the ones a few columns need are found by halving
    QVector<QPointF> pixels_;
    QImage columns_;
    std::vector<int> top_; // per pixel column, the rows it is painted over
    std::vector<int> bottom_;
    Run paintedRows_; // the rows of columns_ that hold anything
    QVector<QLineF> strays_;
};

} // namespace QV
