#pragma once

#include "ui/chart/LevelShift.h"
#include "ui/waterfall/WaterfallModel.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

namespace QV {

class TraceStore;

// The waterfall under the spectrum: one row per completed sweep, newest on top, the live row of the
// filling sweep above them, coloured by level on the chart's level range, with ages at the left and
// the colour scale at the bottom. Changes arm one repaint, made with the chart's next frame (or after
// kRefreshIntervalMs when none comes); an idle waterfall has no timer running.
class Waterfall : public QWidget {
    Q_OBJECT

public:
    // Longer than the chart's frame interval while readings stream, so the chart's frame comes first.
    static constexpr int kRefreshIntervalMs = 40;
    // Seconds on a steady clock; replaceable so that ages can be tested.
    using Clock = std::function<double()>;

    explicit Waterfall(QWidget *parent = nullptr);

    // The store stays owned by the caller and must outlive the waterfall (or be replaced by nullptr).
    void setTraceStore(const TraceStore *store);
    const TraceStore *traceStore() const { return store_; }

    // The sweep ended at its "}": its row becomes the newest.
    void sweepEnded();
    // Readings were added to the store: the live row follows its fill index.
    void readingsArrived();
    // Repaints what is armed now: called with the chart's frame, so both reach the screen in one
    // pass instead of two.
    void refreshNow();

    // Follows the chart's x axis, drags and zooms included.
    void setFrequencyRange(double minMHz, double maxMHz, bool logarithmic);
    // Follows the chart's level range: the colour scale runs from minDb to maxDb.
    void setLevelRange(double maxDb, double minDb);
    // The chain levels are coloured through, so the colours follow the chart's shown levels; the
    // history keeps the analyzer's, so a change recolours every row.
    void setLevelShift(const LevelShift &shift, const QString &unitLabel);
    void clearHistory();
    void setHistoryLimit(int rows);
    int historyLimit() const { return model_.historyLimit(); }

    // Lines the map's columns up with the chart's plot area: its left edge and width in this
    // widget's pixels. A width of 0 or less goes back to the waterfall's own margins.
    void setPlotColumns(int left, int width);
    // Where the rows are drawn, in widget pixels.
    QRect mapRect() const;

    void setClock(Clock clock);

    const WaterfallModel &model() const { return model_; }
    // The read-out for the cell under pos ("{MHz}MHz : {level}dB  12.3 s ago"), empty off the rows.
    QString readoutAt(const QPoint &pos) const;
    // The colour a level is drawn in on the current scale; minus infinity is a cell without data.
    QRgb colourOf(float level) const;

signals:
    void waterfallMousePressed(Qt::MouseButton button, const QPoint &pos);
    void waterfallMouseMoved(const QPoint &pos);
    void waterfallMouseReleased(Qt::MouseButton button, const QPoint &pos);
    void waterfallMouseLeft();
    void waterfallWheelTurned(int angleDelta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void arm(bool whole);
    void onRefreshTimer();
    void syncColumns();
    void applyDamage();
    void recolour(int slot, int first, int last);
    void rebuildPalette();
    void updateAccessibility();
    double rowPitch() const;
    int legendHeight() const;
    void paintRows(QPainter &painter, const QRect &map);
    void paintAges(QPainter &painter, const QRect &map);
    void paintLegend(QPainter &painter, const QRect &map);

    const TraceStore *store_ = nullptr;
    WaterfallModel model_;
    Clock clock_;

    QImage image_; // one line per ring slot, one pixel per column
    bool imageStale_ = true;
    std::array<QRgb, 256> palette_{};
    QImage legendImage_;
    // What each column adds to its levels, for the frequency at its middle.
    const std::vector<double> &columnShifts();
    LevelShift shift_;
    QString unitLabel_ = QStringLiteral("dB");
    std::vector<double> columnShifts_;
    WaterfallAxis shiftsAxis_;
    double maxDb_ = 0.0;
    double minDb_ = -120.0;

    int plotLeft_ = 0;
    int plotWidth_ = 0;

    QTimer refreshTimer_;
    bool wholeUpdate_ = false;
};

} // namespace QV
