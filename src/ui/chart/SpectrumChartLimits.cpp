/*
 * Shows a limit test on the chart's data layer: a graph for each limit line, red discs on the
 * failing points and a verdict at the top of the plot. The discs and the verdict are fixed items
 * that makeLimitItems creates, so it must run before setLimits or limitVerdict uses them.
 * setLimits fills these items, fits the number of line graphs to the lines given, then arms a
 * frame instead of drawing at once.
 */
#include "ui/chart/ChartDataLayer.h"
#include "ui/chart/ChartLabel.h"
#include "ui/chart/SpectrumChart.h"

namespace QV {

namespace {

const QColor kFailColor(220, 0, 0);
const QColor kPassColor(0, 120, 0);

} // namespace

// Needs dataLayer_ set already, since both items are put on it. They stay hidden until setLimits
// has something to show.
void SpectrumChart::makeLimitItems()
{
    failGraph_ = addGraph();
    failGraph_->setName(QStringLiteral("Limit failures"));
    failGraph_->setLineStyle(QCPGraph::lsNone);
    failGraph_->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssDisc, QPen(kFailColor), QBrush(kFailColor), 5));
    failGraph_->setLayer(dataLayer_);
    failGraph_->setVisible(false);

    QFont bold = font();
    bold.setPointSizeF(9.0);
    bold.setBold(true);
    verdictItem_ = new ChartLabel(this);
    verdictItem_->setClipToAxisRect(true);
    verdictItem_->setFont(bold);
    verdictItem_->setBrush(QBrush(QColor(255, 255, 255, 200)));
    // Placed as a fraction of the axis rect, not in MHz and dB: (0.5, 0.0) is the middle of the
    // top edge, so zoom and pan leave the verdict where it is.
    verdictItem_->position->setType(QCPItemPosition::ptAxisRectRatio);
    verdictItem_->position->setCoords(0.5, 0.0);
    verdictItem_->setPositionAlignment(Qt::AlignTop | Qt::AlignHCenter);
    verdictItem_->setPadding(QMargins(4, 2, 4, 2));
    verdictItem_->setLayer(dataLayer_);
    verdictItem_->setVisible(false);
}

void SpectrumChart::setLimits(const ChartLimits &limits)
{
    // Given at every sweep's end, mostly unchanged.
    if (limits == limits_)
        return;
    limits_ = limits;
    // Compared before the graphs are resized and renamed below, which would hide the difference.
    // The loop runs only when both sizes match, so lines[k] is in range.
    bool legendChanged = limitGraphs_.size() != limits.lines.size();
    for (std::size_t k = 0; k < limitGraphs_.size() && !legendChanged; ++k)
        legendChanged = limitGraphs_[k]->name() != limits.lines[k].name ||
                        limitGraphs_[k]->pen().color() != limits.lines[k].color;
    // removeGraph deletes the graph, so its pointer is dropped right after. Going from 3 lines to
    // 1 removes graphs 2 and 1 and reuses graph 0.
    while (limitGraphs_.size() > limits.lines.size()) {
        removeGraph(limitGraphs_.back());
        limitGraphs_.pop_back();
    }
    while (limitGraphs_.size() < limits.lines.size()) {
        QCPGraph *graph = addGraph();
        graph->setLayer(dataLayer_);
        // Unsmoothed, so a frame that redraws a few columns gives the pixels a whole frame does.
        graph->setAntialiased(false);
        limitGraphs_.push_back(graph);
    }
    for (std::size_t k = 0; k < limits.lines.size(); ++k) {
        const ChartLimit &line = limits.lines[k];
        QCPGraph *graph = limitGraphs_[k];
        graph->setName(line.name);
        graph->setPen(QPen(line.color, 1.0));
        // The last argument says the points are already sorted, so QCustomPlot does not sort them:
        // x must come in ascending order.
        graph->setData(QVector<double>(line.x.begin(), line.x.end()),
                       QVector<double>(line.y.begin(), line.y.end()), true);
    }
    failGraph_->setData(QVector<double>(limits.failX.begin(), limits.failX.end()),
                        QVector<double>(limits.failY.begin(), limits.failY.end()), true);
    failGraph_->setAntialiasedScatters(false);
    failGraph_->setVisible(!limits.failX.empty());
    verdictItem_->setText(limits.verdict);
    verdictItem_->setColor(limits.failed ? kFailColor : kPassColor);
    verdictItem_->setVisible(!limits.verdict.isEmpty());
    if (legendChanged) {
        // Goes first: it makes the legend items anew, and raiseAboveMarkerLabels then moves those
        // items above the peak labels.
        syncLegend();
        raiseAboveMarkerLabels();
        // The legend's size is laid out with the axes.
        decorationsDirty_ = true;
    }
    // The lines cross the whole plot.
    dataDirty_ = dataAll_ = true;
    scheduleFrame();
}

QString SpectrumChart::limitVerdict() const
{
    return verdictItem_->visible() ? verdictItem_->text() : QString();
}

const QCPGraph *SpectrumChart::limitGraph(int k) const
{
    // With two lines, 0 and 1 give a graph; -1 and 2 give null.
    if (k < 0 || k >= static_cast<int>(limitGraphs_.size()))
        return nullptr;
    return limitGraphs_[static_cast<std::size_t>(k)];
}

} // namespace QV
