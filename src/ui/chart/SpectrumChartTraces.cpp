#include "ui/chart/SpectrumChart.h"

#include "sweep/TraceStore.h"
#include "ui/chart/ChartDataLayer.h"
#include "ui/chart/ChartLabel.h"
#include "ui/chart/MarkerLabelPlacement.h"
#include "ui/chart/TraceLine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace QV {

namespace {

// Copies points one by one into the packed arrays an envelope reads, noting which differ from
// what the arrays held and (given `marked`) which carry a peak marker: one pass over the points
// for all three. Shifted: a shift is added to each level as drawn (a type of its own, so a trace
// drawn as the analyzer reads it pays nothing for it).
template <bool Shifted> class PointCopy {
public:
    // shift: what is added to each level as drawn, kept for each x; a point whose x moved gets its
    // own from `levelShift`.
    PointCopy(const std::vector<TracePoint> &points, std::vector<double> &x, std::vector<double> &y,
              std::vector<int> *marked, double *shift = nullptr, const LevelShift *levelShift = nullptr)
        : p_(points.data()), x_(x.data()), y_(y.data()), shift_(shift), levelShift_(levelShift),
          marked_(marked), first_(static_cast<int>(points.size()))
    {
    }

    // Copies point i and gives its level as drawn.
    double operator()(int i)
    {
        const TracePoint &p = p_[i];
        // Compared as bits, so a NaN that stays NaN is no change.
        const bool xDiffers = std::bit_cast<std::uint64_t>(x_[i]) != std::bit_cast<std::uint64_t>(p.x);
        double y = p.y;
        if constexpr (Shifted) {
            if (xDiffers)
                shift_[i] = levelShift_->at(p.x);
            y += shift_[i];
        }
        const bool yDiffers = std::bit_cast<std::uint64_t>(y_[i]) != std::bit_cast<std::uint64_t>(y);
        if (marked_ != nullptr && p.markerStyle == MarkerStyle::Cross)
            marked_->push_back(i);
        if (xDiffers || yDiffers) {
            xMoved_ = xMoved_ || xDiffers;
            x_[i] = p.x;
            y_[i] = y;
            first_ = std::min(first_, i);
            last_ = i + 1;
        }
        return y;
    }

    // The points that differed: first .. last - 1.
    int first() const { return std::min(first_, last_); }
    int last() const { return last_; }
    bool xMoved() const { return xMoved_; }

private:
    const TracePoint *p_;
    double *x_;
    double *y_;
    double *shift_;
    const LevelShift *levelShift_;
    std::vector<int> *marked_;
    int first_;
    int last_ = 0;
    bool xMoved_ = false;
};

// What a pass over a trace's points found.
struct PointScan {
    int first = 0; // the points whose x or level differ from the copies: first .. last - 1
    int last = 0;
    bool xMoved = false; // any of them by its x
};

// Sizes a series' shift to its points (empty when nothing is added); a new size takes every x anew.
double *ShiftFor(std::vector<double> &shift, const LevelShift &levelShift, std::size_t points)
{
    if (!levelShift.applies) {
        shift.clear();
        return nullptr;
    }
    if (shift.size() != points)
        shift.assign(points, 0.0);
    return shift.data();
}

// Brings the packed arrays (resized to the points when they differ) up to points first .. last - 1.
PointScan CopyPoints(const std::vector<TracePoint> &points, std::vector<double> &x, std::vector<double> &y,
                     int first, int last, std::vector<int> *marked = nullptr, double *shift = nullptr,
                     const LevelShift *levelShift = nullptr)
{
    const bool resized = x.size() != points.size();
    if (resized) {
        // NaN x: every point's x differs, so each takes its shift.
        x.assign(points.size(), std::numeric_limits<double>::quiet_NaN());
        y.assign(points.size(), std::numeric_limits<double>::quiet_NaN());
        first = 0;
        last = static_cast<int>(points.size());
    }
    const auto run = [&](auto &&copy) -> PointScan {
        for (int i = first; i < last; ++i)
            copy(i);
        return {copy.first(), copy.last(), resized || copy.xMoved()};
    };
    if (shift != nullptr)
        return run(PointCopy<true>(points, x, y, marked, shift, levelShift));
    return run(PointCopy<false>(points, x, y, marked));
}

} // namespace

bool SpectrumChart::syncTraces(bool remapped)
{
    if (store_ == nullptr)
        return clearTraces();
    TraceChange change;
    bool changed = syncLive(remapped, change);
    changed = syncStorage(remapped) || changed;
    changed = syncHolds(remapped, change) || changed;
    return changed;
}

bool SpectrumChart::syncLive(bool remapped, TraceChange &change)
{
    const TraceMark now = TraceMark::Of(*store_);
    change = storeDrawn_ ? ChangeBetween(drawnMark_, now)
                         : TraceChange{TraceChange::Kind::Everything, 0, now.size};
    drawnMark_ = now;
    storeDrawn_ = true;
    const auto &points = store_->Measurement.points;
    // Whatever the store says changed, the envelope only needs the points whose values did: a new
    // marker or label (every sweep's end) changes none.
    const bool everything = change.kind == TraceChange::Kind::Everything;
    PointScan scan;
    markedScratch_.clear();
    const bool binned = !remapped && live_.built && live_.envelope.pointCount() == now.size &&
                        live_.x.size() == points.size();
    double *shift = ShiftFor(live_.shift, liveShift_, points.size());
    if (everything && binned) {
        // New levels on the same x are the common case (every sweep at a high point count): the
        // columns are recomputed while the points are copied, and binned again only if an x moved.
        const auto refresh = [&](auto &&copy) {
            live_.envelope.refreshLevels(now.size, [&copy](int i) { return copy(i); });
            return PointScan{copy.first(), copy.last(), copy.xMoved()};
        };
        scan = shift != nullptr
                   ? refresh(PointCopy<true>(points, live_.x, live_.y, &markedScratch_, shift, &liveShift_))
                   : refresh(PointCopy<false>(points, live_.x, live_.y, &markedScratch_));
        if (scan.xMoved)
            live_.envelope.rebuild(mapping_, live_.x, live_.y);
    } else {
        if (change.kind != TraceChange::Kind::None)
            scan = CopyPoints(points, live_.x, live_.y, everything ? 0 : change.first,
                              everything ? now.size : change.last, everything ? &markedScratch_ : nullptr,
                              shift, &liveShift_);
        const int copied = scan.last - scan.first;
        const bool most = copied > now.size / 2;
        if (!binned || (most && (scan.xMoved || !live_.envelope.refreshLevels(live_.y))))
            live_.envelope.rebuild(mapping_, live_.x, live_.y);
        else if (!most && copied > 0)
            live_.envelope.update(live_.x, live_.y, scan.first, scan.last);
    }
    liveXMoved_ = scan.xMoved;
    const int differing = scan.last - scan.first;
    bool changed = differing > 0 || remapped || !live_.built;
    if (remapped || !live_.built || scan.xMoved)
        dataAll_ = true;
    else if (differing > 0)
        changedColumns(live_.x, scan.first, scan.last);
    if (changed) {
        showVertices(live_, live_.x, live_.y);
        live_.built = true;
    }
    if (live_.line->visible() != store_->Measurement.visible) {
        live_.line->setVisible(store_->Measurement.visible);
        changed = dataAll_ = true;
    }
    if (everything)
        syncMarkers(markedScratch_);
    else if (change.kind == TraceChange::Kind::Points)
        moveMarkers(change.first, change.last);
    return changed;
}

bool SpectrumChart::syncStorage(bool remapped)
{
    const bool visible = store_->Storage.visible;
    bool changed = false;
    if (storage_.line->visible() != visible) {
        storage_.line->setVisible(visible);
        changed = dataAll_ = true;
    }
    if (!visible)
        return changed;
    // Showing, storing, loading and rebuilding all bump the stored trace's own revision.
    const auto &points = store_->Storage.points;
    const bool stale = !storage_.built || store_->storageRevision() != storage_.copiedRevision ||
                       storage_.x.size() != points.size();
    if (stale) {
        CopyPoints(points, storage_.x, storage_.y, 0, static_cast<int>(points.size()), nullptr,
                   ShiftFor(storage_.shift, storedShift_, points.size()), &storedShift_);
        storage_.copiedRevision = store_->storageRevision();
    }
    if (stale || remapped) {
        storage_.envelope.rebuild(mapping_, storage_.x, storage_.y);
        showVertices(storage_, storage_.x, storage_.y);
        storage_.built = true;
        changed = dataAll_ = true;
    }
    return changed;
}

bool SpectrumChart::syncHolds(bool remapped, const TraceChange &change)
{
    bool changed = false;
    bool legendChanged = false;
    const auto sync = [&](Series &series, const std::vector<double> *levels) {
        const bool shown = levels != nullptr && !levels->empty() && levels->size() == live_.x.size();
        if (!shown) {
            if (series.line->visible()) {
                series.line->setVisible(false);
                series.line->clearVertices();
                series.built = false;
                changed = legendChanged = dataAll_ = true;
            }
            return;
        }
        std::span<const double> y(*levels);
        const bool whole =
            holdsDirty_ || remapped || !series.built || change.kind == TraceChange::Kind::Everything;
        if (!live_.shift.empty()) {
            // Drawn as shown: the hold's levels plus the live trace's shifts, where they changed.
            const std::size_t n = levels->size();
            const bool all = whole || series.y.size() != n;
            series.y.resize(n);
            const std::size_t from = all ? 0 : static_cast<std::size_t>(std::max(change.first, 0));
            const std::size_t to = all ? n : std::min(n, static_cast<std::size_t>(std::max(change.last, 0)));
            for (std::size_t i = from; i < to; ++i)
                series.y[i] = (*levels)[i] + live_.shift[i];
            y = series.y;
        }
        if (whole) {
            // Built for the same x, a hold keeps its points' columns.
            const bool keepsBins = !remapped && series.built && !liveXMoved_;
            if (!keepsBins || !series.envelope.refreshLevels(y))
                series.envelope.rebuild(mapping_, live_.x, y);
            dataAll_ = true;
        } else if (change.kind == TraceChange::Kind::Points) {
            series.envelope.update(live_.x, y, change.first, change.last);
            changedColumns(live_.x, change.first, change.last);
        } else
            return;
        series.built = true;
        showVertices(series, live_.x, y);
        changed = true;
        if (!series.line->visible()) {
            series.line->setVisible(true);
            legendChanged = dataAll_ = true;
        }
    };
    sync(maxHold_, maxHoldLevels_);
    sync(minHold_, minHoldLevels_);
    holdsDirty_ = false;
    if (legendChanged) {
        syncLegend();
        decorationsDirty_ = true;
    }
    return changed;
}

bool SpectrumChart::clearTraces()
{
    bool had = storeDrawn_ || !markerPoints_.empty();
    for (Series *series : {&live_, &storage_, &maxHold_, &minHold_}) {
        had = had || !series->line->vertices().isEmpty();
        series->line->clearVertices();
        series->built = false;
        series->x.clear();
        series->y.clear();
    }
    if (!had)
        return false;
    dataAll_ = true;
    maxHold_.line->setVisible(false);
    minHold_.line->setVisible(false);
    syncLegend();
    markerGraph_->data()->clear();
    for (QCPItemText *text : markerTexts_)
        text->setVisible(false);
    markerPoints_.clear();
    markerLabels_.clear();
    storeDrawn_ = false;
    return true;
}

void SpectrumChart::showVertices(Series &series, std::span<const double> x, std::span<const double> y)
{
    vertexScratch_.clear();
    series.envelope.appendVertices(y, vertexScratch_);
    series.line->setVertices(vertexScratch_, x, y);
}

void SpectrumChart::changedColumns(std::span<const double> x, int first, int last)
{
    const int n = static_cast<int>(x.size());
    first = std::clamp(first - 1, 0, n);
    last = std::clamp(last + 1, 0, n);
    // More points than half the plot's columns would make most of it anyway.
    if (last - first > mapping_.columns / 2) {
        dataAll_ = true;
        return;
    }
    for (int i = first; i < last; ++i) {
        const double px = xAxis->coordToPixel(x[static_cast<std::size_t>(i)]);
        if (!std::isfinite(px) || std::abs(px) > 1e6) {
            dataAll_ = true;
            return;
        }
        // A column either side: a line's run at its end and the rounding of its pixel.
        const int left = static_cast<int>(std::floor(px)) - 1;
        const int right = static_cast<int>(std::ceil(px)) + 1;
        if (bandLeft_ > bandRight_) {
            bandLeft_ = left;
            bandRight_ = right;
        } else {
            bandLeft_ = std::min(bandLeft_, left);
            bandRight_ = std::max(bandRight_, right);
        }
    }
}

QStringList SpectrumChart::markerLabels() const
{
    if (store_ == nullptr)
        return {};
    if (storeDrawn_ && store_->revision() == drawnMark_.revision)
        return markerLabels_;
    QStringList labels;
    for (const TracePoint &p : store_->Measurement.points) {
        if (p.markerStyle == MarkerStyle::Cross)
            labels.append(p.label);
    }
    return labels;
}

void SpectrumChart::syncMarkers(const std::vector<int> &marked)
{
    QStringList labels;
    int size = 8;
    const auto &points = store_->Measurement.points;
    for (int i : marked) {
        const TracePoint &p = points[static_cast<std::size_t>(i)];
        labels.append(p.label);
        if (p.markerSize > 0)
            size = p.markerSize;
    }
    if (marked == markerPoints_ && labels == markerLabels_ && size == markerGraph_->scatterStyle().size()) {
        moveMarkers(0, static_cast<int>(points.size()));
        return;
    }
    markerPoints_ = marked;
    markerLabels_ = labels;
    QCPScatterStyle style = markerGraph_->scatterStyle();
    style.setSize(size);
    markerGraph_->setScatterStyle(style);

    QFont labelFont = font();
    labelFont.setPointSizeF(8.25);
    if (markerTexts_.size() < markerPoints_.size()) {
        while (markerTexts_.size() < markerPoints_.size()) {
            markerTexts_.push_back(new ChartLabel(this));
            markerTexts_.back()->setLayer(dataLayer_);
        }
        raiseAboveMarkerLabels();
    }
    for (ChartLabel *text : markerTexts_) {
        text->setClipToAxisRect(true);
        text->setFont(labelFont);
        text->setBrush(QBrush(QColor(255, 255, 255, 200)));
        text->setVisible(false);
    }
    for (std::size_t k = 0; k < markerPoints_.size(); ++k) {
        markerTexts_[k]->setVisible(true);
        markerTexts_[k]->setText(markerLabels_[static_cast<int>(k)]);
    }
    moveMarkers(0, static_cast<int>(points.size()));
    markersMoved_ = true;
}

void SpectrumChart::moveMarkers(int first, int last)
{
    bool moved = false;
    QVector<QCPGraphData> crosses;
    crosses.reserve(static_cast<qsizetype>(markerPoints_.size()));
    for (std::size_t k = 0; k < markerPoints_.size(); ++k) {
        const auto i = static_cast<std::size_t>(markerPoints_[k]);
        const QPointF at(live_.x[i], live_.y[i]);
        crosses.append(QCPGraphData(at.x(), at.y()));
        if (markerPoints_[k] < first || markerPoints_[k] >= last)
            continue;
        QCPItemPosition *position = markerTexts_[k]->position;
        if (position->coords() != at) {
            position->setCoords(at);
            moved = true;
        }
    }
    if (!moved && markerGraph_->dataCount() == static_cast<int>(crosses.size()))
        return;
    markerGraph_->data()->set(crosses, false);
    markersMoved_ = true;
}

void SpectrumChart::placeLabels()
{
    const QRectF plot = axisRect()->rect();
    const QCPRange xs = xAxis->range();
    const QCPRange ys = yAxis->range();
    // A label whose point is off the axes would be cut at the plot's edge and read as another
    // frequency there, so it is not drawn.
    const auto place = [&](ChartLabel *text, bool wanted, bool below) {
        const QPointF at = text->position->coords();
        const bool shown = wanted && xs.contains(at.x()) && ys.contains(at.y());
        text->setVisible(shown);
        if (!shown)
            return;
        const QSize size = text->textSize();
        const Qt::Alignment alignment = PlaceMarkerLabel(text->position->pixelPosition(), size, plot, below);
        text->setPositionAlignment(alignment);
        text->setPadding(MarkerLabelPadding(alignment));
    };
    for (std::size_t k = 0; k < markerTexts_.size(); ++k)
        place(markerTexts_[k], k < markerPoints_.size(), false);
    for (std::size_t k = 0; k < manualTexts_.size(); ++k)
        place(manualTexts_[k], manual_[k].has_value(), true);
}

void SpectrumChart::syncManualMarkers()
{
    QVector<QCPGraphData> diamonds;
    for (std::size_t k = 0; k < manualTexts_.size(); ++k) {
        QCPItemText *text = manualTexts_[k];
        const std::optional<PlacedMarker> &m = manual_[k];
        text->setVisible(m.has_value());
        if (!m)
            continue;
        diamonds.append(QCPGraphData(m->x, m->level));
        text->position->setCoords(m->x, m->level);
        text->setText(m->label);
    }
    manualGraph_->data()->set(diamonds, false);
}

void SpectrumChart::syncLegend()
{
    legend->clearItems();
    for (Series *series : {&maxHold_, &minHold_}) {
        if (series->line->visible())
            series->line->addToLegend(legend);
    }
    for (QCPGraph *graph : limitGraphs_)
        graph->addToLegend(legend);
    legend->setVisible(legend->itemCount() > 0);
    // New legend items start on the plot's legend layer, below the data.
    for (int i = 0; i < legend->itemCount(); ++i)
        legend->item(i)->setLayer(dataLayer_);
}

void SpectrumChart::raiseAboveMarkerLabels()
{
    std::vector<QCPLayerable *> above{manualGraph_};
    above.insert(above.end(), manualTexts_.begin(), manualTexts_.end());
    above.push_back(annotationItem_);
    above.push_back(verdictItem_);
    above.push_back(legend);
    for (int i = 0; i < legend->itemCount(); ++i)
        above.push_back(legend->item(i));
    // A layer draws its children in the order they joined it.
    for (QCPLayerable *layerable : above) {
        layerable->setLayer(layer(QStringLiteral("main")));
        layerable->setLayer(dataLayer_);
    }
}

} // namespace QV
