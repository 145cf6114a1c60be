#include "ui/chart/SpectrumChart.h"

#include "core/NumberFormat.h"
#include "sweep/TraceStore.h"
#include "ui/chart/AxisFormat.h"
#include "ui/chart/ChartBuffer.h"
#include "ui/chart/ChartDataLayer.h"
#include "ui/chart/ChartLabel.h"
#include "ui/chart/TraceLine.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace QV {

namespace {

const QColor kAxisGray(169, 169, 169);
const QColor kMeasurementColor(0, 128, 0);
const QColor kStorageColor(0, 0, 255);
const QColor kMaxHoldColor(200, 0, 0);
const QColor kMinHoldColor(0, 140, 190);
const QColor kManualColor(170, 0, 170);
const QColor kAnnotationColor(90, 90, 90);
constexpr int kPointHitRadius = 5;
// A decoration this close to a redrawn band is redrawn whole with it.
constexpr int kDecorationReach = 2;

class LinearLabelTicker : public QCPAxisTicker {
protected:
    QString getTickLabel(double tick, const QLocale &locale, QChar, int) override
    {
        return FormatAxisLabel(tick, locale);
    }
};

class LogLabelTicker : public QCPAxisTickerLog {
protected:
    QString getTickLabel(double tick, const QLocale &locale, QChar, int) override
    {
        return FormatAxisLabel(tick, locale);
    }
};

void StyleAxis(QCPAxis *axis, bool subTicks, const QString &unit)
{
    const QPen gray(kAxisGray);
    axis->setBasePen(gray);
    axis->setTickPen(gray);
    axis->setSubTickPen(gray);
    axis->setTickLength(0, 5);
    axis->setSubTickLength(0, 3);
    axis->setSubTicks(subTicks);
    axis->grid()->setPen(gray);
    axis->grid()->setSubGridPen(gray);
    axis->grid()->setZeroLinePen(Qt::NoPen);
    axis->grid()->setSubGridVisible(subTicks);
    axis->setLabel(unit);
    axis->setLabelPadding(2);
}

ChartLabel *LabelItem(QCustomPlot *plot, const QFont &font, const QColor &color)
{
    auto *text = new ChartLabel(plot);
    text->setClipToAxisRect(true);
    text->setFont(font);
    text->setColor(color);
    text->setBrush(QBrush(QColor(255, 255, 255, 200)));
    text->setVisible(false);
    return text;
}

// Fills the whole plot with its background, first thing on the bottom layer, so the bottom paint
// buffer is opaque and is copied onto the widget rather than blended over a cleared one.
class Backdrop : public QCPLayerable {
public:
    Backdrop(QCustomPlot *plot, QCPLayer *bottom, const QBrush &brush) : QCPLayerable(plot), brush_(brush)
    {
        moveToLayer(bottom, true);
    }

protected:
    // The layer clips each child to its clip rect moved up by a pixel; the bottom row is the plot's too.
    QRect clipRect() const override { return mParentPlot->viewport().adjusted(0, -1, 0, 1); }
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override { painter->setAntialiasing(false); }
    void draw(QCPPainter *painter) override
    {
        // A pixel beyond the edge too, which a fractional device pixel ratio may leave uncovered.
        painter->fillRect(QRectF(mParentPlot->viewport()).adjusted(0, 0, 1, 1), brush_);
    }

private:
    QBrush brush_;
};

} // namespace

SpectrumChart::SpectrumChart(QWidget *parent) : QCustomPlot(parent)
{
    setObjectName(QStringLiteral("chart1"));
    setMouseTracking(true);
    setAutoAddPlottableToLegend(false);

    linearTicker_ = QSharedPointer<QCPAxisTicker>(new LinearLabelTicker);
    logTicker_ = QSharedPointer<QCPAxisTicker>(new LogLabelTicker);
    xAxis->setTicker(linearTicker_);
    StyleAxis(xAxis, true, QStringLiteral("MHz"));
    StyleAxis(yAxis, false, QStringLiteral("dB"));

    // The plot area keeps its place in percent of the widget; the top strip holds the title.
    plotLayout()->setAutoMargins(QCP::msNone);

    // Two paint buffers. Below, opaque: background, grid, axes and title, redrawn only when they
    // change. Above, on the data layer: everything inside the plot that follows readings, markers
    // or the sweep (traces, markers and their labels, the annotation, the hold legend), so a frame
    // redraws that buffer alone and nothing it shows is ever covered by the static one.
    setAttribute(Qt::WA_OpaquePaintEvent);
    new Backdrop(this, layer(QStringLiteral("background")), QBrush(Qt::white));
    setBackground(Qt::NoBrush);
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    dataLayer_ = new ChartDataLayer(this, QStringLiteral("data"));
    mLayers.insert(layer(QStringLiteral("overlay"))->index() + 1, dataLayer_);
    updateLayerIndices();
    dataLayer_->setMode(QCPLayer::lmBuffered);

    const auto makeLine = [this](Series &series, const QString &name, const QColor &color) {
        series.line = new TraceLine(xAxis, yAxis);
        series.line->setName(name);
        series.line->setPen(QPen(color));
        series.line->setLayer(dataLayer_);
    };
    // A layer draws its children in the order they joined it: the holds go under the live trace,
    // which is what the user follows.
    makeLine(maxHold_, QStringLiteral("Max hold"), kMaxHoldColor);
    makeLine(minHold_, QStringLiteral("Min hold"), kMinHoldColor);
    makeLine(live_, QStringLiteral("Measurement"), kMeasurementColor);
    makeLine(storage_, QStringLiteral("Storage"), kStorageColor);
    storage_.line->setVisible(false);
    maxHold_.line->setVisible(false);
    minHold_.line->setVisible(false);

    markerGraph_ = addGraph();
    markerGraph_->setName(QStringLiteral("Markers"));
    markerGraph_->setLineStyle(QCPGraph::lsNone);
    markerGraph_->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCross, QPen(kMeasurementColor, 1.5), Qt::NoBrush, 8));
    markerGraph_->setLayer(dataLayer_);

    manualGraph_ = addGraph();
    manualGraph_->setName(QStringLiteral("Manual markers"));
    manualGraph_->setLineStyle(QCPGraph::lsNone);
    manualGraph_->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssDiamond, QPen(kManualColor, 1.5), Qt::NoBrush, 9));

    for (QCPItemStraightLine *&line : edgeLines_) {
        line = new QCPItemStraightLine(this);
        line->setPen(QPen(kManualColor, 1.0, Qt::DashLine));
        line->setLayer(dataLayer_);
        line->setVisible(false);
    }

    titleItem_ = new QCPItemText(this);
    titleItem_->setText(QString()); // the item's own default text is "text"; the title starts empty
    titleItem_->setClipToAxisRect(false);
    titleItem_->position->setType(QCPItemPosition::ptViewportRatio);
    titleItem_->position->setCoords(0.5, 0.0);
    titleItem_->setPositionAlignment(Qt::AlignTop | Qt::AlignHCenter);
    QFont titleFont(QStringLiteral("Sans Serif"), 10, QFont::Bold);
    titleFont.setStyleHint(QFont::SansSerif);
    titleItem_->setFont(titleFont);
    titleItem_->setPadding(QMargins(0, 1, 0, 0));

    QFont smallFont = font();
    smallFont.setPointSizeF(8.25);
    annotationItem_ = LabelItem(this, smallFont, kAnnotationColor);
    annotationItem_->setBrush(Qt::NoBrush);
    annotationItem_->position->setType(QCPItemPosition::ptAxisRectRatio);
    annotationItem_->position->setCoords(1.0, 0.0);
    annotationItem_->setPositionAlignment(Qt::AlignTop | Qt::AlignRight);
    annotationItem_->setPadding(QMargins(4, 2, 4, 2));
    for (int k = 0; k < 2; ++k)
        manualTexts_.push_back(LabelItem(this, smallFont, kManualColor));

    makeLimitItems();

    legend->setVisible(false);
    legend->setFont(smallFont);
    legend->setIconSize(16, 8);
    legend->setBrush(QBrush(QColor(255, 255, 255, 200)));
    legend->setBorderPen(QPen(kAxisGray));
    // Bottom left: below the noise floor, where no peak label stands.
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignLeft);
    raiseAboveMarkerLabels();

    // Raster images for both buffers; the data's holds only the plot area, where all of it lies.
    staticBuffer_.reset(new ChartBuffer(viewport().size(), bufferDevicePixelRatio()));
    dataBuffer_.reset(new ChartBuffer(viewport().size(), bufferDevicePixelRatio()));
    dataBuffer_->setBase(staticBuffer_.data());
    mPaintBuffers = {staticBuffer_, dataBuffer_};
    setupPaintBuffers();
    connect(this, &QCustomPlot::afterLayout, this, [this] { dataBuffer_->setArea(axisRect()->rect()); });

    applyPlotAreaGeometry();
    applyTickCounts();

    frameTimer_.setSingleShot(true);
    connect(&frameTimer_, &QTimer::timeout, this, [this] { drawFrame(rpRefreshHint); });
}

SpectrumChart::~SpectrumChart() = default;

void SpectrumChart::setTraceStore(const TraceStore *store)
{
    store_ = store;
    storeDrawn_ = false;
    storage_.built = false;
    holdsDirty_ = true;
    decorationsChanged();
}

void SpectrumChart::traceChanged()
{
    scheduleFrame();
}

void SpectrumChart::setTitle(const QString &text)
{
    if (text == titleText_)
        return;
    titleText_ = text;
    titleItem_->setText(text);
    fitTitle();
    decorationsChanged();
}

void SpectrumChart::setAnnotation(const QString &text)
{
    if (text == annotationText_)
        return;
    annotationText_ = text;
    annotationItem_->setText(text);
    annotationItem_->setVisible(!text.isEmpty());
    dataDirty_ = true;
    scheduleFrame();
}

void SpectrumChart::setXRange(double min, double max, bool logarithmic)
{
    const auto scale = logarithmic ? QCPAxis::stLogarithmic : QCPAxis::stLinear;
    if (xAxis->scaleType() != scale) {
        xAxis->setScaleType(scale);
        xAxis->setTicker(logarithmic ? logTicker_ : linearTicker_);
        applyTickCounts();
        decorationsChanged();
    }
    const QCPRange before = xAxis->range();
    xAxis->setRange(min, max);
    if (xAxis->range() != before)
        decorationsChanged();
}

void SpectrumChart::setYRange(double max, double min)
{
    const QCPRange before = yAxis->range();
    yAxis->setRange(min, max);
    if (yAxis->range() != before)
        decorationsChanged();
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

void SpectrumChart::setHoldOverlays(const std::vector<double> *maxHold, const std::vector<double> *minHold)
{
    maxHoldLevels_ = maxHold;
    minHoldLevels_ = minHold;
    holdsDirty_ = true;
    scheduleFrame();
}

void SpectrumChart::setManualMarkers(const std::optional<PlacedMarker> &m1,
                                     const std::optional<PlacedMarker> &m2)
{
    // The window gives them at every sweep's end, mostly unchanged.
    if (m1 == manual_[0] && m2 == manual_[1])
        return;
    manual_[0] = m1;
    manual_[1] = m2;
    syncManualMarkers();
    markersMoved_ = true;
    scheduleFrame();
}

void SpectrumChart::setBandEdges(const std::optional<std::pair<double, double>> &edges)
{
    if (edges == bandEdges_)
        return;
    bandEdges_ = edges;
    for (std::size_t k = 0; k < edgeLines_.size(); ++k) {
        QCPItemStraightLine *line = edgeLines_[k];
        line->setVisible(edges.has_value());
        if (!edges)
            continue;
        const double x = k == 0 ? edges->first : edges->second;
        line->point1->setCoords(x, 0.0);
        line->point2->setCoords(x, 1.0);
    }
    markersMoved_ = true;
    scheduleFrame();
}

void SpectrumChart::shiftXRange(double d)
{
    const QCPRange r = xAxis->range();
    xAxis->setRange(r.lower + d, r.upper + d);
    decorationsDirty_ = true;
    drawFrame(rpImmediateRefresh);
}

double SpectrumChart::pixelToX(int px)
{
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

void SpectrumChart::refresh()
{
    drawFrame(rpRefreshHint);
}

const TraceLine *SpectrumChart::traceLine(Trace trace) const
{
    switch (trace) {
    case Trace::Measurement:
        return live_.line;
    case Trace::Storage:
        return storage_.line;
    case Trace::MaxHold:
        return maxHold_.line;
    case Trace::MinHold:
        return minHold_.line;
    }
    return nullptr;
}

QString SpectrumChart::PointToolTip(double x, double y, const QLocale &locale, const QString &unit)
{
    return FormatGeneral(x, locale) + QStringLiteral(" MHz : ") + FormatFixed(y, 2, locale, true) +
           QLatin1Char(' ') + unit;
}

namespace {

// Each point's shift for the x it is drawn at, in one pass per table.
void AllShifts(const LevelShift &shift, const std::vector<double> &x, std::vector<double> &out)
{
    if (!shift.applies) {
        out.clear();
    } else if (shift.fixedMhz) {
        out.assign(x.size(), shift.at(0.0));
    } else {
        shift.chain.shifts(x, out);
        // A point not yet copied has a NaN x: it takes its shift when it is.
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (std::isnan(x[i]))
                out[i] = 0.0;
        }
    }
}

} // namespace

void SpectrumChart::setLevelShifts(const LevelShift &live, const LevelShift &stored, const QString &unitLabel)
{
    if (unitLabel != unitLabel_) {
        unitLabel_ = unitLabel;
        yAxis->setLabel(unitLabel);
        decorationsDirty_ = true;
    }
    if (!(live == liveShift_)) {
        liveShift_ = live;
        AllShifts(liveShift_, live_.x, live_.shift);
        // Every level is copied again with its new shift; the holds follow the live trace's.
        storeDrawn_ = false;
        holdsDirty_ = true;
    }
    if (!(stored == storedShift_)) {
        storedShift_ = stored;
        AllShifts(storedShift_, storage_.x, storage_.shift);
        storage_.built = false;
    }
    scheduleFrame();
}

int SpectrumChart::measurementPointAt(const QPoint &pos) const
{
    if (!live_.built || live_.envelope.pointCount() == 0)
        return -1;
    const QRect area = axisRect()->rect();
    const double ratio = bufferDevicePixelRatio();
    const int column = static_cast<int>(std::floor((pos.x() - area.left()) * ratio));
    const int reach = static_cast<int>(std::ceil(kPointHitRadius * ratio));
    const int lo = std::max(column - reach, 0);
    const int hi = std::min(column + reach, mapping_.columns - 1);
    int best = -1;
    double bestDistance = kPointHitRadius + 0.5;
    live_.envelope.forEachPoint(lo, hi, [&](int i) {
        const auto ui = static_cast<std::size_t>(i);
        if (std::isnan(live_.y[ui]))
            return;
        const double dx = xAxis->coordToPixel(live_.x[ui]) - pos.x();
        const double dy = yAxis->coordToPixel(live_.y[ui]) - pos.y();
        const double distance = std::hypot(dx, dy);
        if (distance < bestDistance || (distance == bestDistance && i < best)) {
            bestDistance = distance;
            best = i;
        }
    });
    return best;
}

bool SpectrumChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int i = measurementPointAt(help->pos());
        if (i >= 0) {
            const auto ui = static_cast<std::size_t>(i);
            QToolTip::showText(help->globalPos(),
                               PointToolTip(live_.x[ui], live_.y[ui], locale(), unitLabel_), this);
            return true;
        }
    } else if (event->type() == QEvent::ToolTipChange && QToolTip::isVisible() && underMouse()) {
        // The window rewrites the read-out on every move; keep a showing tooltip current.
        if (measurementPointAt(mapFromGlobal(QCursor::pos())) < 0 && !toolTip().isEmpty())
            QToolTip::showText(QCursor::pos(), toolTip(), this);
    }
    return QCustomPlot::event(event);
}

void SpectrumChart::mousePressEvent(QMouseEvent *event)
{
    QCustomPlot::mousePressEvent(event);
    emit chartMousePressed(event->button(), event->position().toPoint());
}

void SpectrumChart::mouseMoveEvent(QMouseEvent *event)
{
    QCustomPlot::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    if (QToolTip::isVisible()) {
        const int i = measurementPointAt(pos);
        if (i >= 0) {
            const auto ui = static_cast<std::size_t>(i);
            QToolTip::showText(event->globalPosition().toPoint(),
                               PointToolTip(live_.x[ui], live_.y[ui], locale(), unitLabel_), this);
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
    if (event->modifiers() & Qt::ControlModifier)
        emit chartWheelZoom(event->angleDelta().y(), event->position().toPoint());
    else
        emit chartWheelTurned(event->angleDelta().y());
}

void SpectrumChart::leaveEvent(QEvent *event)
{
    QCustomPlot::leaveEvent(event);
    emit chartMouseLeft();
}

void SpectrumChart::paintEvent(QPaintEvent *event)
{
    // The plot's own paint adapts the buffers to a new device pixel ratio.
    if (!qFuzzyCompare(bufferDevicePixelRatio(), devicePixelRatioF()) || mPaintBuffers.size() != 2 ||
        mPaintBuffers.front() != staticBuffer_) {
        QCustomPlot::paintEvent(event);
        return;
    }
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    // The bottom buffer covers every pixel: copied, with nothing painted under it first.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (dataBuffer_->opaque()) {
        // The data buffer holds the plot area with the static layers under it: each pixel is copied
        // once, from one of the two.
        const QRegion plot(dataBuffer_->area().isEmpty() ? rect() : dataBuffer_->area());
        for (const QRect &part : event->region().subtracted(plot))
            staticBuffer_->drawPart(&painter, part);
        for (const QRect &part : event->region().intersected(plot))
            dataBuffer_->drawPart(&painter, part);
        return;
    }
    for (const QRect &part : event->region())
        staticBuffer_->drawPart(&painter, part);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QRect &part : event->region())
        dataBuffer_->drawPart(&painter, part);
}

void SpectrumChart::fitTitle()
{
    // The title line holds the figures a user came for: on a narrow chart a smaller font shows all of
    // it, where a centred line of the full size loses both ends.
    constexpr double kFullPoints = 10.0;
    constexpr double kSmallestPoints = 6.0;
    QFont f = titleItem_->font();
    f.setPointSizeF(kFullPoints);
    const int room = std::max(width() - 8, 1);
    const int needed = QFontMetrics(f).horizontalAdvance(titleText_);
    if (needed > room) {
        // Glyphs snap to whole pixels, so the proportional size is a first guess, stepped down to fit.
        double points = std::max(kSmallestPoints, kFullPoints * room / needed);
        f.setPointSizeF(points);
        while (points > kSmallestPoints && QFontMetrics(f).horizontalAdvance(titleText_) > room) {
            points = std::max(kSmallestPoints, points - 0.25);
            f.setPointSizeF(points);
        }
    }
    if (f != titleItem_->font())
        titleItem_->setFont(f);
}

void SpectrumChart::resizeEvent(QResizeEvent *)
{
    fitTitle();
    // The plot's own resize would replot with envelopes of the old width; a frame rebins them first.
    syncViewport();
    drawFrame(rpQueuedRefresh);
}

void SpectrumChart::scheduleFrame()
{
    if (frameTimer_.isActive())
        return;
    const qint64 since = sinceFrame_.isValid() ? sinceFrame_.elapsed() : qint64{kStreamingIntervalMs};
    // A change after a quiet spell is drawn at the next refresh; one in a stream waits its turn.
    const qint64 interval = since < 2 * kStreamingIntervalMs ? kStreamingIntervalMs : kRefreshIntervalMs;
    // Readings handed over about a streaming interval apart are drawn as they come, not a moment
    // later on a wake-up of the frame's own; a frame still waits at least one display refresh.
    const qint64 wait = since >= std::max<qint64>(interval - kStreamingSlackMs, kRefreshIntervalMs)
                            ? 0
                            : std::clamp<qint64>(interval - since, 0, interval);
    frameTimer_.start(static_cast<int>(wait));
}

void SpectrumChart::decorationsChanged()
{
    decorationsDirty_ = true;
    scheduleFrame();
}

void SpectrumChart::drawFrame(RefreshPriority priority)
{
    sinceFrame_.start();
    syncViewport();
    // Tick labels of a new range can move the plot's edges, and the columns with them.
    if (decorationsDirty_)
        updateLayout();
    const ColumnMapping mapping = currentMapping();
    const bool remapped = !(mapping == mapping_);
    if (remapped) {
        mapping_ = mapping;
        decorationsDirty_ = true;
    }
    const bool dataChanged = syncTraces(remapped) || markersMoved_ || dataDirty_;
    updateAccessibility();
    if (decorationsDirty_) {
        decorationsDirty_ = false;
        markersMoved_ = false;
        dataDirty_ = false;
        placeLabels();
        replot(priority);
        collectDecorations(drawnDecorations_);
        frameRegion_ = rect();
    } else if (dataChanged) {
        if (markersMoved_)
            placeLabels();
        replotData(priority);
        markersMoved_ = false;
        dataDirty_ = false;
    }
    dataAll_ = false;
    bandLeft_ = 0;
    bandRight_ = -1;
    // Whatever arrived while drawing is in this frame.
    frameTimer_.stop();
    emit frameDrawn();
}

void SpectrumChart::replotData(RefreshPriority priority)
{
    // Only a marker, a label or a note that moved or changed moves a decoration.
    if (markersMoved_ || dataDirty_)
        collectDecorations(decorations_);
    else
        decorations_ = drawnDecorations_;
    if (dataAll_ || hasInvalidatedPaintBuffers())
        return replotAllData(priority);
    const QRect plot = axisRect()->rect();
    std::vector<ColumnSpan> changed;
    if (bandLeft_ <= bandRight_)
        changed.push_back({bandLeft_, bandRight_});
    std::vector<QRect> bands;
    int width = 0;
    for (const ColumnSpan &s :
         DirtyColumns(std::move(changed), drawnDecorations_, decorations_, kDecorationReach)) {
        const QRect band = QRect(QPoint(s.left, plot.top()), QPoint(s.right, plot.bottom())) & plot;
        if (!band.isEmpty()) {
            bands.push_back(band);
            width += band.width();
        }
    }
    // Nearly all of the plot costs less drawn whole than in pieces: a band costs its pixels, each
    // copied once from the static buffer and once to the widget, and a pass over the layer.
    if (width * 5 > plot.width() * 4)
        return replotAllData(priority);
    QRegion region;
    for (const QRect &band : bands) {
        if (!dataBuffer_->setBand(band))
            return replotAllData(priority);
        dataBuffer_->clear(Qt::transparent);
        dataLayer_->drawIntoBuffer();
        region += band;
    }
    dataBuffer_->setInvalidated(false);
    drawnDecorations_.swap(decorations_);
    frameRegion_ = region;
    if (region.isEmpty())
        return;
    if (priority == rpImmediateRefresh)
        repaint(region);
    else
        update(region);
}

void SpectrumChart::replotAllData(RefreshPriority priority)
{
    drawnDecorations_.swap(decorations_);
    if (hasInvalidatedPaintBuffers()) {
        frameRegion_ = rect();
        replot(priority);
        return;
    }
    // Everything the data buffer holds lies inside the plot: only that part of the widget changes.
    dataBuffer_->clear(Qt::transparent);
    dataLayer_->drawIntoBuffer();
    dataBuffer_->setInvalidated(false);
    frameRegion_ = axisRect()->rect();
    if (priority == rpImmediateRefresh)
        repaint(frameRegion_);
    else
        update(frameRegion_);
}

void SpectrumChart::collectDecorations(std::vector<ChartDecoration> &out)
{
    out.clear();
    const QPaintDevice *device = dataBuffer_->device();
    // Ids by kind and number, so each keeps its id however many of the others there are.
    const auto id = [](quintptr kind, std::size_t k) { return (kind << 20) + k; };
    const auto label = [&](quintptr kind, std::size_t k, ChartLabel *text) {
        if (text->visible())
            out.push_back({id(kind, k), text->drawnArea(device), text->text(), false});
    };
    const auto scatter = [&](quintptr kind, std::size_t k, double x, double y, double size) {
        const double px = xAxis->coordToPixel(x);
        const double py = yAxis->coordToPixel(y);
        if (!std::isfinite(px) || !std::isfinite(py) || std::abs(px) > 1e6 || std::abs(py) > 1e6)
            return;
        // The pen's width and its smoothing beyond the symbol's size.
        const double half = size / 2 + 3;
        out.push_back(
            {id(kind, k),
             QRect(QPoint(static_cast<int>(std::floor(px - half)), static_cast<int>(std::floor(py - half))),
                   QPoint(static_cast<int>(std::ceil(px + half)), static_cast<int>(std::ceil(py + half)))),
             QString()});
    };
    const double crossSize = markerGraph_->scatterStyle().size();
    for (std::size_t k = 0; k < markerPoints_.size(); ++k) {
        const auto i = static_cast<std::size_t>(markerPoints_[k]);
        scatter(1, k, live_.x[i], live_.y[i], crossSize);
    }
    for (std::size_t k = 0; k < markerTexts_.size(); ++k)
        label(2, k, markerTexts_[k]);
    for (std::size_t k = 0; k < 2; ++k) {
        if (manual_[k])
            scatter(3, k, manual_[k]->x, manual_[k]->level, manualGraph_->scatterStyle().size());
    }
    for (std::size_t k = 0; k < manualTexts_.size(); ++k)
        label(4, k, manualTexts_[k]);
    if (bandEdges_) {
        const QRect plot = axisRect()->rect();
        const double edges[] = {bandEdges_->first, bandEdges_->second};
        for (std::size_t k = 0; k < 2; ++k) {
            const double px = xAxis->coordToPixel(edges[k]);
            if (std::isfinite(px) && std::abs(px) < 1e6)
                out.push_back({id(5, k),
                               QRect(QPoint(static_cast<int>(std::floor(px)) - 2, plot.top()),
                                     QPoint(static_cast<int>(std::ceil(px)) + 2, plot.bottom())),
                               QString()});
        }
    }
    label(6, 0, annotationItem_);
    label(7, 0, verdictItem_);
    if (legend->visible())
        out.push_back({id(8, 0), legend->outerRect().adjusted(-2, -2, 2, 2), QString()});
}

ColumnMapping SpectrumChart::currentMapping() const
{
    ColumnMapping m;
    m.lower = xAxis->range().lower;
    m.upper = xAxis->range().upper;
    m.logarithmic = xLogarithmic();
    m.columns = std::max(0, static_cast<int>(std::lround(axisRect()->width() * bufferDevicePixelRatio())));
    return m;
}

void SpectrumChart::syncViewport()
{
    // A hidden widget gets its resize event only when shown; the mapping must follow the size now.
    if (viewport() == rect())
        return;
    applyPlotAreaGeometry();
    setViewport(rect());
    applyTickCounts();
    decorationsDirty_ = true;
}

void SpectrumChart::applyPlotAreaGeometry()
{
    const int w = width();
    const int h = height();
    const int top = static_cast<int>(std::lround(h * 0.04));
    const int right = w - static_cast<int>(std::lround(w * 0.99));
    plotLayout()->setMargins(QMargins(0, top, right, 0));
}

void SpectrumChart::applyTickCounts()
{
    // More labels on a longer axis, as an automatic interval would give.
    xAxis->ticker()->setTickCount(std::clamp(width() / 90, 3, 12));
    yAxis->ticker()->setTickCount(std::clamp(height() / 45, 3, 12));
}

void SpectrumChart::updateAccessibility()
{
    if (accessibleName() != titleText_)
        setAccessibleName(titleText_);
    // Most frames bring new levels, not new labels.
    if (markerLabels_ == describedLabels_)
        return;
    describedLabels_ = markerLabels_;
    const QString description = markerLabels_.join(QLatin1Char('\n'));
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

} // namespace QV
