#pragma once

#include <qcustomplot.h>

#include <QPoint>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <vector>

namespace QV {

class TraceStore;

// The spectrum chart: a view of a TraceStore, redrawn on a coalescing timer when the store's
// revision, the ranges or the title changed. Mouse input is passed on as signals; zoom, pan and
// the point menu belong to the window.
class SpectrumChart : public QCustomPlot {
    Q_OBJECT

public:
    // Redraws are coalesced to at most one per interval (~60 Hz).
    static constexpr int kRefreshIntervalMs = 16;

    explicit SpectrumChart(QWidget *parent = nullptr);

    // The store stays owned by the caller and must outlive the chart (or be replaced by nullptr).
    void setTraceStore(const TraceStore *store);
    const TraceStore *traceStore() const { return store_; }

    void setTitle(const QString &text);
    QString title() const { return titleText_; }

    void setXRange(double min, double max, bool logarithmic);
    void setYRange(double max, double min);
    QCPRange xRange() const;
    QCPRange yRange() const;
    bool xLogarithmic() const;

    // Moves both ends of the x axis by d and draws at once, as a drag needs.
    void shiftXRange(double d);

    // The x-axis value under pixel column px (widget coordinates), with the layout brought up to
    // date first so a resize since the last frame is taken into account.
    double pixelToX(int px);
    // The inverse, for the same layout.
    int xToPixel(double x);

    // Copies the store into the plot if it changed and redraws now.
    void refresh();

    // The point tooltip text for Measurement point (x, y): "x MHz : y dB".
    static QString PointToolTip(double x, double y, const QLocale &locale = QLocale());
    // The Measurement point within a few pixels of pos, as an index into the drawn data, or -1.
    int measurementPointAt(const QPoint &pos) const;

    // Marker labels as last drawn, one per marker in index order.
    QStringList markerLabels() const { return markerLabels_; }

signals:
    void chartMousePressed(Qt::MouseButton button, const QPoint &pos);
    void chartMouseMoved(const QPoint &pos);
    void chartMouseReleased(Qt::MouseButton button, const QPoint &pos);
    void chartMouseLeft();
    void chartWheelTurned(int angleDelta);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onRefreshTimer();
    // Brings the plot's data up to the store; returns whether anything visible changed.
    bool syncFromStore();
    void syncMarkers();
    void syncViewport();
    void applyPlotAreaGeometry();
    void applyTickCounts();
    void updateAccessibility();
    void markDirty() { dirty_ = true; }

    const TraceStore *store_ = nullptr;
    std::uint64_t drawnRevision_ = 0;
    std::uint64_t drawnStorageRevision_ = ~std::uint64_t{0};
    bool storeDrawn_ = false;
    bool dirty_ = true;

    QCPGraph *measurementGraph_ = nullptr;
    QCPGraph *storageGraph_ = nullptr;
    QCPGraph *markerGraph_ = nullptr;
    QCPItemText *titleItem_ = nullptr;
    std::vector<QCPItemText *> markerTexts_;
    QSharedPointer<QCPAxisTicker> linearTicker_;
    QSharedPointer<QCPAxisTicker> logTicker_;

    QString titleText_;
    QStringList markerLabels_;
    QTimer refreshTimer_;
};

} // namespace QV
