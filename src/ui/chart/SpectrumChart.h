#pragma once

#include "ui/chart/ColumnEnvelope.h"
#include "ui/chart/DirtyColumns.h"
#include "ui/chart/LevelShift.h"
#include "ui/chart/TraceChanges.h"

#include <qcustomplot.h>

#include <QColor>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace QV {

class TraceStore;
class TraceLine;
class ChartLabel;
class ChartBuffer;
class ChartDataLayer;

// A marker the user placed: where it is and the text it shows.
struct PlacedMarker {
    double x = 0.0;     // MHz
    double level = 0.0; // dB
    QString label;

    bool operator==(const PlacedMarker &) const = default;
};

// A limit line as the chart draws it: a polyline in MHz and the shown unit, named in the legend.
struct ChartLimit {
    QString name;
    QColor color;
    std::vector<double> x;
    std::vector<double> y;

    bool operator==(const ChartLimit &) const = default;
};

// The last limit test as shown: the lines, the trace points that failed and the verdict text.
struct ChartLimits {
    std::vector<ChartLimit> lines;
    std::vector<double> failX;
    std::vector<double> failY;
    QString verdict;
    bool failed = false;

    bool operator==(const ChartLimits &) const = default;
};

// The spectrum chart: a view of a TraceStore. A change arms one frame (at most one per display
// refresh); a frame redraws only the data layer (traces, markers and their labels, the annotation,
// the hold legend) unless the axes, grid or title changed too. Each trace is drawn through an exact min/max
// envelope per pixel column, so a frame costs the plot's width, not the point count. Mouse input is passed on
// as signals; zoom, pan and the point menu belong to the window.
class SpectrumChart : public QCustomPlot {
    Q_OBJECT

public:
    // Frames are at least this far apart (~60 Hz).
    static constexpr int kRefreshIntervalMs = 16;
    // While readings keep arriving, frames come half as often: the eye cannot tell a trace that
    // fills at 30 frames a second from one at 60, a laptop's battery can.
    static constexpr int kStreamingIntervalMs = 33;
    // A change this much before a streaming frame is due is drawn at once.
    static constexpr int kStreamingSlackMs = 8;

    enum class Trace { Measurement, Storage, MaxHold, MinHold };

    explicit SpectrumChart(QWidget *parent = nullptr);
    ~SpectrumChart() override;

    // The store stays owned by the caller and must outlive the chart (or be replaced by nullptr).
    void setTraceStore(const TraceStore *store);
    const TraceStore *traceStore() const { return store_; }

    void setTitle(const QString &text);
    QString title() const { return titleText_; }

    // A short line inside the plot's top-right corner, e.g. "RBW auto  Att auto  300 pts  0.15 s".
    void setAnnotation(const QString &text);
    QString annotation() const { return annotationText_; }

    void setXRange(double min, double max, bool logarithmic);
    void setYRange(double max, double min);
    QCPRange xRange() const;
    QCPRange yRange() const;
    bool xLogarithmic() const;

    // Max and min hold drawn over the live trace, levels index for index with it (its x values);
    // null or empty hides one. The vectors stay the caller's and must stay valid while shown; they
    // are read again where readings arrive, so call this again after changing them otherwise.
    void setHoldOverlays(const std::vector<double> *maxHold, const std::vector<double> *minHold);

    // The live trace (with its holds) and the stored trace are drawn through these, so everything
    // on the plot is in the shown unit, named on the level axis ("dB", "dBm", ...). The store keeps
    // the analyzer's levels; a shift is added where points are copied for drawing.
    void setLevelShifts(const LevelShift &live, const LevelShift &stored, const QString &unitLabel);
    QString levelUnitLabel() const { return unitLabel_; }

    // M1 and M2, each shown when given.
    void setManualMarkers(const std::optional<PlacedMarker> &m1, const std::optional<PlacedMarker> &m2);

    // Limit lines, failing points and the verdict (SpectrumChartLimits.cpp); empty hides them.
    void setLimits(const ChartLimits &limits);
    QString limitVerdict() const;
    // The graph line k is drawn with, for its colour and points.
    const QCPGraph *limitGraph(int k) const;
    // The failing points' marks, hidden when none failed.
    const QCPGraph *limitFailGraph() const { return failGraph_; }

    // The occupied band's two edges in MHz as vertical lines, hidden when not given.
    void setBandEdges(const std::optional<std::pair<double, double>> &edges);
    std::optional<std::pair<double, double>> bandEdges() const { return bandEdges_; }

    // Moves both ends of the x axis by d and draws at once, as a drag needs.
    void shiftXRange(double d);

    // The x-axis value under pixel column px (widget coordinates), with the layout brought up to
    // date first so a resize since the last frame is taken into account.
    double pixelToX(int px);
    // The inverse, for the same layout.
    int xToPixel(double x);

    // Draws now whatever changed, without waiting for the next frame.
    void refresh();

    // True while a change waits for its frame.
    bool framePending() const { return frameTimer_.isActive(); }
    // The part of the widget the last frame asked to repaint (widget coordinates).
    QRegion lastFrameRegion() const { return frameRegion_; }

    // The point tooltip text for Measurement point (x, y): "x MHz : y dB" (in the unit given).
    static QString PointToolTip(double x, double y, const QLocale &locale = QLocale(),
                                const QString &unit = QStringLiteral("dB"));
    // The Measurement point within a few pixels of pos, as an index into the trace, or -1.
    int measurementPointAt(const QPoint &pos) const;

    // The labels of the trace's markers in index order: what the next frame draws, so a caller
    // need not wait for it.
    QStringList markerLabels() const;

    // The line a trace is drawn with, as of the last frame.
    const TraceLine *traceLine(Trace trace) const;

public slots:
    // The trace store changed: arms a frame.
    void traceChanged();

signals:
    void chartMousePressed(Qt::MouseButton button, const QPoint &pos);
    void chartMouseMoved(const QPoint &pos);
    void chartMouseReleased(Qt::MouseButton button, const QPoint &pos);
    void chartMouseLeft();
    void chartWheelTurned(int angleDelta);
    // The wheel with Ctrl held: zoom about the frequency under the pointer (widget coordinates).
    void chartWheelZoom(int angleDelta, const QPoint &pos);
    // A frame has been drawn into the paint buffers.
    void frameDrawn();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void fitTitle();
    void paintEvent(QPaintEvent *event) override;

private:
    // One drawn series: its line, its envelope and the x and level copies the envelope reads.
    struct Series {
        TraceLine *line = nullptr;
        ColumnEnvelope envelope;
        std::vector<double> x;
        std::vector<double> y;
        // What is added to each point's level to draw it, index for index with x; empty: nothing.
        std::vector<double> shift;
        std::uint64_t copiedRevision = 0;
        bool built = false;
    };

    void drawFrame(RefreshPriority priority);
    void scheduleFrame();
    void decorationsChanged();
    ColumnMapping currentMapping() const;
    // Brings the traces up to the store; returns whether any line changed.
    bool syncTraces(bool remapped);
    bool syncLive(bool remapped, TraceChange &change);
    bool syncStorage(bool remapped);
    bool syncHolds(bool remapped, const TraceChange &change);
    bool clearTraces();
    void showVertices(Series &series, std::span<const double> x, std::span<const double> y);
    // Points first .. last - 1 of a line through x changed; the line to their neighbours with them.
    void changedColumns(std::span<const double> x, int first, int last);
    // Redraws the data layer where this frame changed it.
    void replotData(RefreshPriority priority);
    // Draws the whole data layer anew.
    void replotAllData(RefreshPriority priority);
    // What the data layer draws smoothed, where it now lies, in id order.
    void collectDecorations(std::vector<ChartDecoration> &out);
    // The points that carry a peak marker, in index order.
    void syncMarkers(const std::vector<int> &marked);
    void moveMarkers(int first, int last);
    void placeLabels();
    void syncManualMarkers();
    void syncLegend();
    // Manual markers, the annotation and the legend are drawn after any peak label.
    void raiseAboveMarkerLabels();
    void syncViewport();
    void applyPlotAreaGeometry();
    void applyTickCounts();
    void updateAccessibility();
    void makeLimitItems();

    const TraceStore *store_ = nullptr;
    TraceMark drawnMark_;
    bool storeDrawn_ = false;
    bool decorationsDirty_ = true;
    bool markersMoved_ = false; // a marker or its label moved: labels are placed anew
    bool dataDirty_ = false;    // something else on the data layer changed

    ChartDataLayer *dataLayer_ = nullptr;
    // What this frame changed on the data layer: pixel columns band_ (widget coordinates), or
    // all of it.
    int bandLeft_ = 0;
    int bandRight_ = -1;
    bool dataAll_ = false;
    // The decorations as the data buffer holds them, and this frame's.
    std::vector<ChartDecoration> drawnDecorations_;
    std::vector<ChartDecoration> decorations_;
    QRegion frameRegion_;
    ChartLimits limits_;
    QSharedPointer<ChartBuffer> staticBuffer_;
    QSharedPointer<ChartBuffer> dataBuffer_;
    Series live_;
    Series storage_;
    Series maxHold_;
    Series minHold_;
    const std::vector<double> *maxHoldLevels_ = nullptr;
    const std::vector<double> *minHoldLevels_ = nullptr;
    bool holdsDirty_ = false;
    ColumnMapping mapping_;
    std::vector<int> vertexScratch_;
    std::vector<int> markedScratch_;
    bool liveXMoved_ = false; // this frame moved a live point's x

    QCPGraph *markerGraph_ = nullptr;
    QCPGraph *manualGraph_ = nullptr;
    QCPItemText *titleItem_ = nullptr;
    ChartLabel *annotationItem_ = nullptr;
    std::vector<ChartLabel *> markerTexts_;
    std::vector<ChartLabel *> manualTexts_;
    std::vector<int> markerPoints_;
    std::vector<QCPGraph *> limitGraphs_;
    QCPGraph *failGraph_ = nullptr;
    ChartLabel *verdictItem_ = nullptr;
    std::optional<PlacedMarker> manual_[2];
    std::array<QCPItemStraightLine *, 2> edgeLines_{};
    std::optional<std::pair<double, double>> bandEdges_;
    QSharedPointer<QCPAxisTicker> linearTicker_;
    QSharedPointer<QCPAxisTicker> logTicker_;

    LevelShift liveShift_;
    LevelShift storedShift_;
    QString unitLabel_ = QStringLiteral("dB");
    QString titleText_;
    QString annotationText_;
    QStringList markerLabels_;
    QStringList describedLabels_; // the labels the accessible description was made of
    QTimer frameTimer_;
    QElapsedTimer sinceFrame_;
};

} // namespace QV
