/*
 * Draws sweeps as rows of coloured cells, newest at the top, with ages on the left and a colour
 * legend below. Readings pass from the trace store into model_, which keeps them as rows of levels
 * in a ring. paintEvent first brings image_, one image line per ring slot, up to date with the
 * model, then scales it onto the widget. Changes to data, axis or colours go through arm(), which
 * gathers them into one repaint per timer run; those that affect colours alone set imageStale_ and
 * leave the model as it is.
 */
#include "ui/waterfall/Waterfall.h"

#include "core/NumberFormat.h"
#include "sweep/FrequencyRange.h"
#include "sweep/TraceStore.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace QV {

namespace {

// Own margins while the window has not lined the columns up with the chart.
constexpr int kOwnLeftMargin = 44;
constexpr int kOwnRightMargin = 8;
// Ages are written beside the rows only when the left margin has room for them.
constexpr int kMinAgeMargin = 24;
constexpr int kAgeSpacing = 40;
constexpr int kLegendBarHeight = 8;
constexpr int kLegendGap = 3;

const QRgb kNoData = qRgb(0, 0, 0);
// Marks a cell without a reading. Adding a finite shift leaves it at minus infinity, so recolour
// can add the shift first and colour() still recognises the cell.
constexpr float kEmptyLevel = -std::numeric_limits<float>::infinity();
const QColor kTextColor(169, 169, 169);

// Dark blue for the floor up to white for the strongest signals.
struct PaletteStop {
    double at;
    int red;
    int green;
    int blue;
};
// Positions must rise strictly from 0 to 1: rebuildPalette divides by the distance between
// neighbouring stops.
constexpr std::array<PaletteStop, 6> kPaletteStops{{
    {0.00, 0, 0, 48},
    {0.25, 0, 48, 200},
    {0.50, 0, 200, 200},
    {0.70, 240, 240, 0},
    {0.85, 255, 64, 0},
    {1.00, 255, 255, 255},
}};

// A steady clock never jumps when the system time is set, so differences between row times remain
// true ages.
double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Levels to palette entries, minDb at the first and maxDb at the last; an empty range is drawn
// in the middle of the scale.
class ColourScale {
public:
    // For -100 to 0 dB the scale is 2.56 entries per dB: -50 gives entry 128, and 0 gives 256,
    // which colour() caps at 255. With an empty or reversed range scale_ stays 0, so the bias
    // alone puts levels at entry 128.
    ColourScale(double minDb, double maxDb)
    {
        const double span = maxDb - minDb;
        if (span > 0.0) {
            scale_ = static_cast<float>(256.0 / span);
            offset_ = static_cast<float>(minDb);
        } else {
            bias_ = 128.0F;
        }
    }
    QRgb colour(float level, const std::array<QRgb, 256> &palette) const
    {
        if (level == kEmptyLevel)
            return kNoData;
        // max() first, so that NaN lands on 0 and never reaches the integer conversion.
        const float index = std::min(std::max(0.0F, (level - offset_) * scale_ + bias_), 255.0F);
        return palette[static_cast<std::size_t>(index)];
    }

private:
    float scale_ = 0.0F;
    float offset_ = 0.0F;
    float bias_ = 0.0F;
};

QString LevelLabel(double db, const QLocale &locale, const QString &unit)
{
    return FormatGeneral(db, locale) + QLatin1Char(' ') + unit;
}

} // namespace

Waterfall::Waterfall(QWidget *parent) : QWidget(parent), clock_(&SteadySeconds)
{
    setObjectName(QStringLiteral("waterfall"));
    setAccessibleName(QStringLiteral("Waterfall"));
    setMouseTracking(true);
    // Qt no longer clears the background with this set, so paintEvent has to fill the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(60);
    rebuildPalette();
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(kRefreshIntervalMs);
    connect(&refreshTimer_, &QTimer::timeout, this, &Waterfall::onRefreshTimer);
    syncColumns();
    updateAccessibility();
}

void Waterfall::setTraceStore(const TraceStore *store)
{
    // Kept as a plain pointer and read again at each sweep or reading, so the store must outlive
    // this widget or be replaced by null first. Rows taken from the former store are dropped.
    store_ = store;
    model_.clear();
    updateAccessibility();
    arm(true);
}

void Waterfall::sweepEnded()
{
    if (store_ == nullptr)
        return;
    model_.sweepEnded(*store_, clock_());
    updateAccessibility();
    arm(true);
}

void Waterfall::readingsArrived()
{
    if (store_ == nullptr)
        return;
    // Taken before the model changes: a different head slot or number of shown rows afterwards
    // means that a row was added and the others moved down.
    const int headBefore = model_.slotOfShownRow(0);
    const int shownBefore = model_.shownRows();
    const int rowsBefore = model_.rowCount();
    model_.readingsArrived(*store_, clock_());
    // Only a new live row moves the rows below it; otherwise the top row alone is repainted.
    const bool moved = model_.slotOfShownRow(0) != headBefore || model_.shownRows() != shownBefore;
    if (model_.rowCount() != rowsBefore)
        updateAccessibility();
    arm(moved);
}

void Waterfall::setFrequencyRange(double minMHz, double maxMHz, bool logarithmic)
{
    const WaterfallAxis axis{minMHz, maxMHz, logarithmic};
    if (axis == model_.axis())
        return;
    // The rows already held are not cleared; paintRows stretches or shifts them from their own
    // axis to the new one.
    model_.setAxis(axis);
    updateAccessibility();
    arm(true);
}

void Waterfall::setLevelRange(double maxDb, double minDb)
{
    if (maxDb == maxDb_ && minDb == minDb_)
        return;
    maxDb_ = maxDb;
    minDb_ = minDb;
    // The model holds levels, not colours, so a new range needs the image recoloured but no row
    // binned again.
    imageStale_ = true;
    arm(true);
}

void Waterfall::setLevelShift(const LevelShift &shift, const QString &unitLabel)
{
    if (shift == shift_ && unitLabel == unitLabel_)
        return;
    shift_ = shift;
    unitLabel_ = unitLabel;
    // columnShifts() notices a new column count or axis but not a new shift, so the cached values
    // have to be thrown away here.
    columnShifts_.clear();
    imageStale_ = true;
    arm(true);
}

const std::vector<double> &Waterfall::columnShifts()
{
    const auto columns = static_cast<std::size_t>(std::max(model_.columns(), 0));
    if (!shift_.applies) {
        columnShifts_.assign(columns, 0.0);
        return columnShifts_;
    }
    if (columnShifts_.size() != columns || !(shiftsAxis_ == model_.axis())) {
        // The shift can vary along the axis, so it is worked out at the middle of each column:
        // with 4 columns, at 0.125, 0.375, 0.625 and 0.875 of the width. The result is kept until
        // the axis or the column count changes, since recolour asks for it on each row.
        std::vector<double> x(columns);
        for (std::size_t c = 0; c < columns; ++c)
            x[c] = model_.axis().valueAt((static_cast<double>(c) + 0.5) / static_cast<double>(columns));
        columnShifts_.resize(columns);
        for (std::size_t c = 0; c < columns; ++c)
            columnShifts_[c] = shift_.at(x[c]);
        shiftsAxis_ = model_.axis();
    }
    return columnShifts_;
}

void Waterfall::clearHistory()
{
    model_.clear();
    updateAccessibility();
    arm(true);
}

void Waterfall::setHistoryLimit(int rows)
{
    model_.setHistoryLimit(rows);
    updateAccessibility();
    arm(true);
}

void Waterfall::setPlotColumns(int left, int width)
{
    if (left == plotLeft_ && width == plotWidth_)
        return;
    plotLeft_ = left;
    plotWidth_ = width;
    syncColumns();
    arm(true);
}

QRect Waterfall::mapRect() const
{
    const int left = plotWidth_ > 0 ? plotLeft_ : kOwnLeftMargin;
    const int w = plotWidth_ > 0 ? plotWidth_ : width() - kOwnLeftMargin - kOwnRightMargin;
    // Never narrower or lower than one pixel, so the divisions by the map's width and the model's
    // column count hold in a widget too small for its margins.
    return {left, 0, std::max(1, w), std::max(1, height() - legendHeight())};
}

void Waterfall::setClock(Clock clock)
{
    clock_ = clock ? std::move(clock) : Clock(&SteadySeconds);
}

QString Waterfall::readoutAt(const QPoint &pos) const
{
    const QRect map = mapRect();
    if (!map.contains(pos))
        return {};
    const int row = static_cast<int>((pos.y() - map.top()) / rowPitch());
    if (row >= model_.shownRows())
        return {};
    const WaterfallAxis &axis = model_.axis();
    const double offset = pos.x() - map.left();
    // The cell is the one under the pixel's middle; the read-out names its left edge, as the chart's does.
    const std::optional<int> column = model_.columnAt(axis.valueAt((offset + 0.5) / map.width()));
    double cursorX = axis.valueAt(offset / map.width());
    // Snaps the frequency to the sweep's points; the axis is in MHz, and the factor turns its span
    // into Hz.
    if (model_.pointCount() > 0)
        cursorX = roundFreq(cursorX, static_cast<std::int64_t>((axis.upper - axis.lower) * 1000000.0),
                            model_.pointCount());
    if (!column)
        return {};
    const float level = model_.level(row, *column);
    // Cells that hold no reading are infinite and give no read-out, just like positions outside
    // the map or below the last row.
    if (std::isinf(level))
        return {};
    const double shown = level + shift_.at(model_.axis().valueAt((offset + 0.5) / map.width()));
    // The age here counts up to the present moment, while paintAges counts from the newest row, so
    // on an idle waterfall the two differ.
    return WaterfallReadoutText(cursorX, shown, clock_() - model_.rowTime(row), locale(), unitLabel_);
}

// Takes the level as it stands; recolour adds the column's shift before it looks up a colour, this
// does not.
QRgb Waterfall::colourOf(float level) const
{
    return ColourScale(minDb_, maxDb_).colour(level, palette_);
}

void Waterfall::paintEvent(QPaintEvent *event)
{
    // Comes before any drawing, so that the image agrees with the model's present slots when
    // paintRows copies from it.
    applyDamage();
    QPainter painter(this);
    const QRect map = mapRect();
    painter.fillRect(event->rect(), palette().window());
    if (event->rect().intersects(map))
        paintRows(painter, map);
    const QRect ages(0, 0, map.left(), height());
    if (event->rect().intersects(ages))
        paintAges(painter, map);
    const QRect legend(0, map.bottom() + 1, width(), height() - map.bottom() - 1);
    if (event->rect().intersects(legend))
        paintLegend(painter, map);
}

void Waterfall::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    syncColumns();
    // A refresh already waiting for the top row alone is widened, since the row height and the
    // legend's place may have changed.
    wholeUpdate_ = true;
}

void Waterfall::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncColumns();
    updateAccessibility();
    // arm() starts no timer while the widget is hidden, so whatever changed in the meantime is
    // painted now.
    update();
}

void Waterfall::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    emit waterfallMousePressed(event->button(), event->position().toPoint());
}

void Waterfall::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    const QString text = readoutAt(pos);
    if (text != toolTip())
        setToolTip(text);
    // Qt shows the tip after its usual hover delay; once it is up, it follows the pointer and
    // changes with the cell, and goes away over a place without a reading.
    if (QToolTip::isVisible()) {
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPosition().toPoint(), text, this);
    }
    emit waterfallMouseMoved(pos);
}

void Waterfall::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    emit waterfallMouseReleased(event->button(), event->position().toPoint());
}

void Waterfall::wheelEvent(QWheelEvent *event)
{
    // QWidget's handler ignores the event, so the parent widget gets the wheel turn as well as
    // those connected to the signal.
    QWidget::wheelEvent(event);
    emit waterfallWheelTurned(event->angleDelta().y());
}

void Waterfall::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit waterfallMouseLeft();
}

void Waterfall::arm(bool whole)
{
    // Requests add up: one that needs the whole widget is not narrowed by a later one for the top
    // row. A running timer is left alone rather than restarted, so a steady stream of readings
    // cannot put off the repaint.
    wholeUpdate_ = wholeUpdate_ || whole;
    // A hidden waterfall repaints as a whole when shown.
    if (!isVisible() || refreshTimer_.isActive())
        return;
    refreshTimer_.start();
}

// Brings a waiting repaint forward; with none waiting it does nothing.
void Waterfall::refreshNow()
{
    if (!refreshTimer_.isActive())
        return;
    refreshTimer_.stop();
    onRefreshTimer();
}

void Waterfall::onRefreshTimer()
{
    if (wholeUpdate_) {
        update();
    } else {
        const QRect map = mapRect();
        // Rounded up with a pixel to spare, because a row can end inside a pixel: a pitch of 2.4
        // repaints 4 pixel lines.
        update(QRect(map.left(), map.top(), map.width(), static_cast<int>(std::ceil(rowPitch())) + 1));
    }
    wholeUpdate_ = false;
}

void Waterfall::syncColumns()
{
    // One model column per pixel of the map's width, so a cell is as wide as a pixel until the
    // axis moves.
    model_.setColumns(mapRect().width());
}

void Waterfall::applyDamage()
{
    if (image_.width() != model_.columns() || image_.height() != model_.capacity()) {
        image_ = QImage(model_.columns(), model_.capacity(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the shown rows must all be coloured before
        // drawing; slots beyond them stay undefined and are not drawn.
        imageStale_ = true;
    }
    WaterfallModel::Damage damage = model_.takeDamage();
    if (imageStale_ || damage.all) {
        for (int row = 0; row < model_.shownRows(); ++row)
            recolour(model_.slotOfShownRow(row), 0, model_.columns() - 1);
        imageStale_ = false;
        return;
    }
    for (const WaterfallDamage &d : damage.rows)
        recolour(d.slot, d.first, d.last);
}

// Colours the cells first to last, both included, of one ring slot. The slot number is also the
// image line, and RGB32 stores a pixel in 32 bits, which lets the line be written as QRgb.
void Waterfall::recolour(int slot, int first, int last)
{
    const float *levels = model_.slotLevels(slot);
    auto *line = reinterpret_cast<QRgb *>(image_.scanLine(slot));
    const ColourScale scale(minDb_, maxDb_);
    const std::vector<double> &shifts = columnShifts();
    for (int c = first; c <= last; ++c)
        line[c] = scale.colour(levels[c] + static_cast<float>(shifts[static_cast<std::size_t>(c)]), palette_);
}

void Waterfall::rebuildPalette()
{
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(palette_.size() - 1);
        // k ends as the upper stop of the segment that holds t, from 1 up to the last stop, so k -
        // 1 is valid. Entry 51 has t = 0.2, between stops 0 and 0.25: f is 0.8, and the colour
        // comes out as 0, 38, 170.
        std::size_t k = 1;
        while (k + 1 < kPaletteStops.size() && t > kPaletteStops[k].at)
            ++k;
        const PaletteStop &a = kPaletteStops[k - 1];
        const PaletteStop &b = kPaletteStops[k];
        const double f = (t - a.at) / (b.at - a.at);
        auto mix = [f](int from, int to) { return static_cast<int>(std::lround(from + f * (to - from))); };
        palette_[i] = qRgb(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
    }
    // One pixel per palette entry; paintLegend stretches this line to the width of the map.
    legendImage_ = QImage(static_cast<int>(palette_.size()), 1, QImage::Format_RGB32);
    for (std::size_t i = 0; i < palette_.size(); ++i)
        legendImage_.setPixel(static_cast<int>(i), 0, palette_[i]);
}

void Waterfall::updateAccessibility()
{
    // With rows present the description names the range they were binned on, which can differ from
    // the axis now in view.
    const WaterfallAxis &axis = model_.rowCount() > 0 ? model_.historyAxis() : model_.axis();
    const QString description = WaterfallDescription(model_.rowCount(), axis.lower, axis.upper, locale());
    // Setting the description notifies assistive technology, so an unchanged text is not sent
    // again.
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

// At a height of 300 pixels, a limit of 200 rows gives 1.5 pixels a row; a limit of 600 would give
// 0.5 and is raised to 1, so 300 rows fit.
double Waterfall::rowPitch() const
{
    // Rows stretch to fill the height, but never below a pixel: a short waterfall shows the newest
    // rows that fit rather than skipping rows between them.
    return std::max(1.0, static_cast<double>(mapRect().height()) / model_.historyLimit());
}

int Waterfall::legendHeight() const
{
    return kLegendGap + kLegendBarHeight + fontMetrics().height();
}

void Waterfall::paintRows(QPainter &painter, const QRect &map)
{
    painter.fillRect(map, QColor::fromRgb(kNoData));
    const int shown = model_.shownRows();
    if (shown == 0)
        return;
    // The rows keep the axis they were binned on; a dragged or zoomed axis moves them with it.
    const WaterfallAxis &binned = model_.historyAxis();
    const WaterfallAxis &axis = model_.axis();
    // Where the image's edges fall, as fractions of the map. Rows binned on 100 to 200 MHz and
    // viewed on a linear 100 to 150 axis give 0 and 2: the image is drawn twice as wide and the
    // clip cuts off the right half. If the axes differ in kind or a fraction is not finite, it
    // fills the map unmoved.
    double from = 0.0;
    double to = 1.0;
    if (!(binned == axis) && binned.logarithmic == axis.logarithmic) {
        const double a = axis.fraction(binned.lower);
        const double b = axis.fraction(binned.upper);
        if (std::isfinite(a) && std::isfinite(b)) {
            from = a;
            to = b;
        }
    }
    const double x = map.left() + from * map.width();
    const double w = (to - from) * map.width();
    const double pitch = rowPitch();
    // Rounded up so that a row cut off by the bottom edge is still drawn.
    const int visible = std::min(shown, static_cast<int>(std::ceil(map.height() / pitch)));
    const int head = model_.slotOfShownRow(0);
    // With a capacity of 100, the head at 95 and 20 visible rows, the first piece takes slots 95
    // to 99 and the second slots 0 to 14.
    const int first = std::min(visible, model_.capacity() - head);
    const auto columns = static_cast<double>(model_.columns());
    painter.save();
    painter.setClipRect(map);
    painter.drawImage(QRectF(x, map.top(), w, first * pitch), image_, QRectF(0, head, columns, first));
    if (visible > first) {
        // The ring wraps: its oldest visible rows sit at the start of the image.
        const int rest = visible - first;
        painter.drawImage(QRectF(x, map.top() + first * pitch, w, rest * pitch), image_,
                          QRectF(0, 0, columns, rest));
    }
    painter.restore();
}

void Waterfall::paintAges(QPainter &painter, const QRect &map)
{
    if (map.left() < kMinAgeMargin || model_.shownRows() == 0)
        return;
    // Ages count back from the newest row, so an idle waterfall needs no clock ticking.
    painter.setPen(kTextColor);
    const double newest = model_.rowTime(0);
    const double pitch = rowPitch();
    const int textHeight = fontMetrics().height();
    for (int y = 0; y < map.height(); y += kAgeSpacing) {
        const int row = static_cast<int>(y / pitch);
        if (row >= model_.shownRows())
            break;
        // A row time later than the newest one, possible with a clock set from outside, shows as
        // age 0 rather than a negative one.
        const double age = std::max(0.0, newest - model_.rowTime(row));
        const QString text = WaterfallAgeLabel(age, locale());
        // Centred on its tick, the label at y = 0 would stick out above the widget, so it is
        // pushed back inside.
        const int top = std::clamp(map.top() + y - textHeight / 2, 0, height() - textHeight);
        painter.drawLine(map.left() - 3, map.top() + y, map.left() - 1, map.top() + y);
        painter.drawText(QRect(0, top, map.left() - 5, textHeight), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

void Waterfall::paintLegend(QPainter &painter, const QRect &map)
{
    const QRect bar(map.left(), map.bottom() + 1 + kLegendGap, map.width(), kLegendBarHeight);
    painter.drawImage(bar, legendImage_);
    painter.setPen(kTextColor);
    const QRect text(map.left(), bar.bottom() + 1, map.width(), fontMetrics().height());
    // The range is compared with levels that already carry the shift, so its ends are labelled as
    // they are. Entries are evenly spaced in level, which puts the mean of both ends under the
    // middle of the bar.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, LevelLabel(minDb_, locale(), unitLabel_));
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                     LevelLabel((maxDb_ + minDb_) / 2.0, locale(), unitLabel_));
    painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, LevelLabel(maxDb_, locale(), unitLabel_));
}

} // namespace QV
