/*
 * Shows a TraceStore's Measurement and Storage points as two lines, with a cross and a text label
 * at each marked Measurement point. The setters only change plot state and set dirty_; a 16 ms
 * timer then copies the store if its revision moved, and replots if that or dirty_ calls for it.
 * refresh and shiftXRange skip the wait and draw at once. Hit tests and tooltips read the drawn
 * copy rather than the store, and mouse events reach QCustomPlot first and are then emitted as
 * signals.
 */
#include "ui/SpectrumChart.h"

#include "sweep/NumberFormat.h"
#include "sweep/TraceStore.h"
#include "ui/AxisFormat.h"

#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace QV {

namespace {

const QColor kAxisGray(169, 169, 169);
const QColor kMeasurementColor(0, 128, 0);
const QColor kStorageColor(0, 0, 255);
constexpr int kPointHitRadius = 5;
// Caps the tooltip's search over dense traces, where one pixel column holds many points.
constexpr int kMaxPointsSearched = 4096;

// Keeps the base class's tick positions and replaces just the text; the format character and
// precision that QCustomPlot passes in are ignored. It serves the x axis only, as the y axis keeps
// its default ticker.
class LinearLabelTicker : public QCPAxisTicker {
protected:
    QString getTickLabel(double tick, const QLocale &locale, QChar, int) override
    {
        return FormatAxisLabel(tick, locale);
    }
};

// The same labels on ticks placed at powers of the log base. It needs its own class because the
// tick placement comes from QCPAxisTickerLog.
class LogLabelTicker : public QCPAxisTickerLog {
protected:
    QString getTickLabel(double tick, const QLocale &locale, QChar, int) override
    {
        return FormatAxisLabel(tick, locale);
    }
};

void StyleAxis(QCPAxis *axis, bool subTicks)
{
    const QPen gray(kAxisGray);
    axis->setBasePen(gray);
    axis->setTickPen(gray);
    axis->setSubTickPen(gray);
    // Zero inside and 5 pixels outside: the ticks point away from the plot area and do not cover
    // the traces.
    axis->setTickLength(0, 5);
    axis->setSubTickLength(0, 3);
    axis->setSubTicks(subTicks);
    axis->grid()->setPen(gray);
    axis->grid()->setSubGridPen(gray);
    // QCPGrid draws the line at zero with a pen of its own when it has one. Without one, zero is
    // drawn as an ordinary grid line.
    axis->grid()->setZeroLinePen(Qt::NoPen);
    axis->grid()->setSubGridVisible(subTicks);
}

// Writes a series into the plot's own container, in place when the point count is unchanged so a
// frame allocates nothing. The container needs ascending keys; a sweep filling over an older range
// can leave them out of order for a moment, and then the container is re-sorted.
void CopySeries(QCPGraphDataContainer &container, const std::vector<TracePoint> &points)
{
    const int n = static_cast<int>(points.size());
    bool sorted = true;
    // Starting at minus infinity means the first point can never count as out of order.
    double previous = -std::numeric_limits<double>::infinity();
    if (container.size() == n) {
        auto it = container.begin();
        for (const TracePoint &p : points) {
            it->key = p.x;
            it->value = p.y;
            // Equal keys count as sorted, because only a key smaller than the one before breaks
            // the order. For x = 1, 3, 3, 2 the flag stays true through the second 3 and falls at
            // 2.
            sorted = sorted && !(p.x < previous);
            previous = p.x;
            ++it;
        }
        if (!sorted)
            container.sort();
        return;
    }
    QVector<QCPGraphData> data(n);
    for (int i = 0; i < n; ++i) {
        data[i] = QCPGraphData(points[i].x, points[i].y);
        sorted = sorted && !(points[i].x < previous);
        previous = points[i].x;
    }
    // The second argument tells the container whether it may skip its own sort. Passing true for
    // unordered keys would break the binary searches behind findBegin and findEnd.
    container.set(data, sorted);
}

} // namespace

SpectrumChart::SpectrumChart(QWidget *parent) : QCustomPlot(parent)
{
    setObjectName(QStringLiteral("chart1"));
    setMouseTracking(true);

    // Both tickers are held for the chart's lifetime, so a change of scale in setXRange only swaps
    // which one the axis uses.
    linearTicker_ = QSharedPointer<QCPAxisTicker>(new LinearLabelTicker);
    logTicker_ = QSharedPointer<QCPAxisTicker>(new LogLabelTicker);
    xAxis->setTicker(linearTicker_);
    StyleAxis(xAxis, true);
    StyleAxis(yAxis, false);
    legend->setVisible(false);

    // The plot area keeps its place in percent of the widget; the top strip holds the title.
    plotLayout()->setAutoMargins(QCP::msNone);

    // The plot owns its graphs and these are borrowed pointers. Graphs in one layer are drawn in
    // the order they were added, so Storage covers Measurement and the crosses lie over both.
    measurementGraph_ = addGraph();
    measurementGraph_->setName(QStringLiteral("Measurement"));
    measurementGraph_->setPen(QPen(kMeasurementColor));
    // Lets QCustomPlot thin out the points where many fall into one pixel column, which keeps
    // dense traces quick to draw.
    measurementGraph_->setAdaptiveSampling(true);
    measurementGraph_->setAntialiased(false);

    storageGraph_ = addGraph();
    storageGraph_->setName(QStringLiteral("Storage"));
    storageGraph_->setPen(QPen(kStorageColor));
    storageGraph_->setAdaptiveSampling(true);
    storageGraph_->setAntialiased(false);
    storageGraph_->setVisible(false);

    markerGraph_ = addGraph();
    markerGraph_->setName(QStringLiteral("Markers"));
    markerGraph_->setLineStyle(QCPGraph::lsNone);
    markerGraph_->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCross, QPen(kMeasurementColor, 1.5), Qt::NoBrush, 8));

    // Constructing an item with the plot as its parent registers it there, and the plot deletes
    // it.
    titleItem_ = new QCPItemText(this);
    titleItem_->setText(QString()); // the item's own default text is "text"; the title starts empty
    titleItem_->setClipToAxisRect(false);
    // Viewport ratios tie the title to the widget rather than to the axes: (0.5, 0.0) is the
    // middle of the top edge at any size or range.
    titleItem_->position->setType(QCPItemPosition::ptViewportRatio);
    titleItem_->position->setCoords(0.5, 0.0);
    titleItem_->setPositionAlignment(Qt::AlignTop | Qt::AlignHCenter);
    QFont titleFont(QStringLiteral("Sans Serif"), 10, QFont::Bold);
    titleFont.setStyleHint(QFont::SansSerif);
    titleItem_->setFont(titleFont);
    titleItem_->setPadding(QMargins(0, 1, 0, 0));

    applyPlotAreaGeometry();
    applyTickCounts();

    refreshTimer_.setInterval(kRefreshIntervalMs);
    connect(&refreshTimer_, &QTimer::timeout, this, &SpectrumChart::onRefreshTimer);
    refreshTimer_.start();
}

void SpectrumChart::setTraceStore(const TraceStore *store)
{
    store_ = store;
    // Forces a full copy on the next sync. Revisions of two stores cannot be compared, and the new
    // one may happen to carry the number last drawn.
    storeDrawn_ = false;
    // All bits set stands for "no Storage drawn yet", so the next visible Storage counts as stale.
    drawnStorageRevision_ = ~std::uint64_t{0};
    markDirty();
}

void SpectrumChart::setTitle(const QString &text)
{
    if (text == titleText_)
        return;
    titleText_ = text;
    titleItem_->setText(text);
    markDirty();
}

void SpectrumChart::setXRange(double min, double max, bool logarithmic)
{
    const auto scale = logarithmic ? QCPAxis::stLogarithmic : QCPAxis::stLinear;
    // The scale is set before the range because QCPAxis fits a range to the scale it has at that
    // moment. On a logarithmic axis, -5 to 5 would be cut to one sign.
    if (xAxis->scaleType() != scale) {
        xAxis->setScaleType(scale);
        xAxis->setTicker(logarithmic ? logTicker_ : linearTicker_);
        // The tick count is kept in the ticker, so the one just swapped in still has to be given
        // the count for the present width.
        applyTickCounts();
        markDirty();
    }
    // The axis may adjust or refuse the values given, so the test below compares what it held
    // before with what it holds after, not with min and max.
    const QCPRange before = xAxis->range();
    xAxis->setRange(min, max);
    if (xAxis->range() != before)
        markDirty();
}

// Takes the maximum first, the reverse of setXRange, and swaps the two for QCPAxis, which expects
// the lower end first.
void SpectrumChart::setYRange(double max, double min)
{
    const QCPRange before = yAxis->range();
    yAxis->setRange(min, max);
    if (yAxis->range() != before)
        markDirty();
}

QCPRange SpectrumChart::xRange() const
{
    return xAxis->range();
}

QCPRange SpectrumChart::yRange() const
{
    return yAxis->range();
}

bool SpectrumChart::xLogarithmic() const
{
    return xAxis->scaleType() == QCPAxis::stLogarithmic;
}

// Adds d in axis units to both ends: 100 to 200 with d = -5 becomes 95 to 195.
void SpectrumChart::shiftXRange(double d)
{
    const QCPRange r = xAxis->range();
    xAxis->setRange(r.lower + d, r.upper + d);
    syncViewport();
    syncFromStore();
    updateAccessibility();
    // This frame already holds every pending change, so the next timer tick must not draw it a
    // second time.
    dirty_ = false;
    // Repaints the widget before returning instead of queueing a paint event, so the picture keeps
    // up with the pointer.
    replot(rpImmediateRefresh);
}

double SpectrumChart::pixelToX(int px)
{
    // The conversion depends on the axis rectangle, which follows from the viewport, the margins
    // and a layout pass. Without these two calls it would use the size of the last frame.
    syncViewport();
    updateLayout();
    return xAxis->pixelToCoord(px);
}

int SpectrumChart::xToPixel(double x)
{
    syncViewport();
    updateLayout();
    return static_cast<int>(std::lround(xAxis->coordToPixel(x)));
}

// Unlike a timer tick, this replots even when neither the store nor dirty_ reports a change.
void SpectrumChart::refresh()
{
    syncViewport();
    syncFromStore();
    updateAccessibility();
    dirty_ = false;
    replot();
}

QString SpectrumChart::PointToolTip(double x, double y, const QLocale &locale)
{
    return FormatGeneral(x, locale) + QStringLiteral(" MHz : ") + FormatFixed(y, 2, locale, true) +
           QStringLiteral(" dB");
}

int SpectrumChart::measurementPointAt(const QPoint &pos) const
{
    const auto data = measurementGraph_->data();
    if (data->isEmpty())
        return -1;
    // Turns the pixel window of 5 to each side of pos into x values, so that only points in those
    // columns are looked at.
    const double lo = xAxis->pixelToCoord(pos.x() - kPointHitRadius);
    const double hi = xAxis->pixelToCoord(pos.x() + kPointHitRadius);
    // Passing false leaves out the neighbour just outside the window, which QCustomPlot would
    // otherwise include for drawing lines. Taking the smaller bound first also covers a reversed
    // axis.
    auto it = data->findBegin(std::min(lo, hi), false);
    const auto end = data->findEnd(std::max(lo, hi), false);
    int best = -1;
    // Half a pixel over the radius, as the test below is strict. A point 3 pixels across and 4 up
    // is 5 away and counts; one at 4 and 4 is about 5.66 away and does not.
    double bestDistance = kPointHitRadius + 0.5;
    for (int searched = 0; it != end && searched < kMaxPointsSearched; ++it, ++searched) {
        const double dx = xAxis->coordToPixel(it->key) - pos.x();
        const double dy = yAxis->coordToPixel(it->value) - pos.y();
        const double distance = std::hypot(dx, dy);
        // With equal distances the first one found stays, which is the point with the smaller x.
        if (distance < bestDistance) {
            bestDistance = distance;
            // Counts from the start of the drawn container. This differs from the store's index
            // when CopySeries had to sort the points.
            best = static_cast<int>(it - data->constBegin());
        }
    }
    return best;
}

bool SpectrumChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int i = measurementPointAt(help->pos());
        if (i >= 0) {
            const auto point = measurementGraph_->data()->at(i);
            QToolTip::showText(help->globalPos(), PointToolTip(point->key, point->value, locale()), this);
            // Stops here so that QWidget does not put the widget's own tooltip in place of the
            // point's. Away from a point the event goes on to the base class, which shows that
            // text.
            return true;
        }
    } else if (event->type() == QEvent::ToolTipChange && QToolTip::isVisible() && underMouse()) {
        // The window rewrites the read-out on every move; keep a showing tooltip current.
        if (measurementPointAt(mapFromGlobal(QCursor::pos())) < 0 && !toolTip().isEmpty())
            QToolTip::showText(QCursor::pos(), toolTip(), this);
    }
    return QCustomPlot::event(event);
}

// Here and in the move and release handlers, QCustomPlot acts first and listeners then get the
// position rounded to whole widget pixels.
void SpectrumChart::mousePressEvent(QMouseEvent *event)
{
    QCustomPlot::mousePressEvent(event);
    emit chartMousePressed(event->button(), event->position().toPoint());
}

void SpectrumChart::mouseMoveEvent(QMouseEvent *event)
{
    QCustomPlot::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    // Only updates a tooltip that is already up; the first one comes from event() after the
    // pointer has rested. Off the points nothing is changed here.
    if (QToolTip::isVisible()) {
        const int i = measurementPointAt(pos);
        if (i >= 0) {
            const auto point = measurementGraph_->data()->at(i);
            QToolTip::showText(event->globalPosition().toPoint(),
                               PointToolTip(point->key, point->value, locale()), this);
        }
    }
    emit chartMouseMoved(pos);
}

void SpectrumChart::mouseReleaseEvent(QMouseEvent *event)
{
    QCustomPlot::mouseReleaseEvent(event);
    emit chartMouseReleased(event->button(), event->position().toPoint());
}

void SpectrumChart::wheelEvent(QWheelEvent *event)
{
    QCustomPlot::wheelEvent(event);
    // Qt counts in eighths of a degree, so one notch of a common wheel gives 120 or -120, positive
    // when turned away from the user.
    emit chartWheelTurned(event->angleDelta().y());
}

void SpectrumChart::leaveEvent(QEvent *event)
{
    QCustomPlot::leaveEvent(event);
    emit chartMouseLeft();
}

void SpectrumChart::resizeEvent(QResizeEvent *event)
{
    // Comes before the base class call, which lays out and replots with whatever margins are set
    // by then.
    applyPlotAreaGeometry();
    QCustomPlot::resizeEvent(event);
    applyTickCounts();
}

void SpectrumChart::onRefreshTimer()
{
    // Kept as its own statement so that it runs even when dirty_ is set. In a combined test, a
    // dirty chart could be redrawn without the newest points.
    const bool changed = syncFromStore();
    if (!changed && !dirty_)
        return;
    dirty_ = false;
    syncViewport();
    updateAccessibility();
    replot();
}

bool SpectrumChart::syncFromStore()
{
    if (store_ == nullptr) {
        if (!storeDrawn_ && measurementGraph_->data()->isEmpty())
            return false;
        measurementGraph_->data()->clear();
        storageGraph_->data()->clear();
        drawnStorageRevision_ = ~std::uint64_t{0};
        markerGraph_->data()->clear();
        for (QCPItemText *text : markerTexts_)
            text->setVisible(false);
        markerLabels_.clear();
        storeDrawn_ = false;
        return true;
    }
    // drawnRevision_ means something only once storeDrawn_ is true; its initial 0 could match a
    // store that was never drawn.
    if (storeDrawn_ && store_->revision() == drawnRevision_)
        return false;
    CopySeries(*measurementGraph_->data(), store_->Measurement.points);
    // Storage is copied only while shown and only when it changed: showing it, storing, loading
    // and rebuilding all bump its own revision.
    const bool storageStale = store_->storageRevision() != drawnStorageRevision_ ||
                              storageGraph_->dataCount() != static_cast<int>(store_->Storage.points.size());
    // While Storage is hidden, drawnStorageRevision_ stays behind, so a change made in that time
    // is picked up by the sync that finds it visible.
    if (store_->Storage.visible && storageStale) {
        CopySeries(*storageGraph_->data(), store_->Storage.points);
        drawnStorageRevision_ = store_->storageRevision();
    }
    storageGraph_->setVisible(store_->Storage.visible);
    measurementGraph_->setVisible(store_->Measurement.visible);
    syncMarkers();
    drawnRevision_ = store_->revision();
    storeDrawn_ = true;
    return true;
}

void SpectrumChart::syncMarkers()
{
    QVector<QCPGraphData> crosses;
    QStringList labels;
    int size = 8;
    for (const TracePoint &p : store_->Measurement.points) {
        if (p.markerStyle != MarkerStyle::Cross)
            continue;
        // crosses and labels grow together, so index k in one belongs to index k in the other; the
        // loop that places the texts relies on this.
        crosses.append(QCPGraphData(p.x, p.y));
        labels.append(p.label);
        // The graph has one scatter style for all crosses, so the last positive size applies to
        // every one. Sizes 10, 0 and 6 give 6, and with no positive size it stays 8.
        if (p.markerSize > 0)
            size = p.markerSize;
    }
    markerGraph_->data()->set(crosses, true);
    QCPScatterStyle style = markerGraph_->scatterStyle();
    style.setSize(size);
    markerGraph_->setScatterStyle(style);

    QFont labelFont = font();
    labelFont.setPointSizeF(8.25);
    // The text items form a pool that only grows. After three markers drop to one, three items
    // remain and two are hidden, so markers that come and go create no new items. The plot owns
    // them.
    while (markerTexts_.size() < static_cast<std::size_t>(labels.size())) {
        auto *text = new QCPItemText(this);
        text->setClipToAxisRect(true);
        text->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        // The box has its lower left corner on the point, and this padding moves the text 6 pixels
        // right and 4 up, clear of the cross.
        text->setPadding(QMargins(6, 0, 0, 4));
        text->setFont(labelFont);
        text->setBrush(QBrush(QColor(255, 255, 255, 200)));
        markerTexts_.push_back(text);
    }
    for (std::size_t i = 0; i < markerTexts_.size(); ++i) {
        QCPItemText *text = markerTexts_[i];
        const bool used = i < static_cast<std::size_t>(labels.size());
        text->setVisible(used);
        if (!used)
            continue;
        const int k = static_cast<int>(i);
        // These are axis coordinates, so the labels follow zoom and pan without another sync.
        text->position->setCoords(crosses[k].key, crosses[k].value);
        text->setText(labels[k]);
    }
    markerLabels_ = labels;
}

void SpectrumChart::syncViewport()
{
    // A hidden widget gets its resize event only when shown; the mapping must follow the size now.
    if (viewport() == rect())
        return;
    applyPlotAreaGeometry();
    setViewport(rect());
    applyTickCounts();
}

// Margins for a widget of 800 by 500: 500 * 0.04 gives 20 at the top, and 800 - 792 leaves 8 at
// the right. The axis rectangle inside keeps its own automatic margins, which make room for the
// axis labels.
void SpectrumChart::applyPlotAreaGeometry()
{
    const int w = width();
    const int h = height();
    const int top = static_cast<int>(std::lround(h * 0.04));
    const int right = w - static_cast<int>(std::lround(w * 0.99));
    plotLayout()->setMargins(QMargins(0, top, right, 0));
}

// Gives one tick per 90 pixels across and per 45 down, held between 3 and 12: a width of 900 asks
// for 10, 200 for 3 and 2000 for 12. The ticker treats the count as a goal, not an exact number.
void SpectrumChart::applyTickCounts()
{
    // More labels on a longer axis, as an automatic interval would give.
    xAxis->ticker()->setTickCount(std::clamp(width() / 90, 3, 12));
    yAxis->ticker()->setTickCount(std::clamp(height() / 45, 3, 12));
}

void SpectrumChart::updateAccessibility()
{
    // Compared first because each set call notifies assistive tools, and this runs with every
    // frame drawn by the timer.
    if (accessibleName() != titleText_)
        setAccessibleName(titleText_);
    const QString description = markerLabels_.join(QLatin1Char('\n'));
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

} // namespace QV
