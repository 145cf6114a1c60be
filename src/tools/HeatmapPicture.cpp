/*
 * Paints binned sweep levels as a colour picture with axes and a legend. RenderHeatmap first
 * writes the cells straight into the image's pixels, one pixel per cell, then draws the frame, the
 * frequency ticks, the time ticks and the colour bar around them. Cells and colour bar share
 * Palette and the same lowest and highest level, so a colour reads the same in both. NiceStep
 * spaces the frequency and dB ticks, TimeStep the time ticks.
 */
#include "tools/HeatmapPicture.h"

#include "tools/SurveyFormat.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace QV {

namespace {

// Dark blue through cyan, yellow and red to white: levels stay apart in print and on screen.
QRgb Palette(double t)
{
    struct Stop {
        double at;
        int r, g, b;
    };
    // The stops must rise from 0.0 to 1.0: the search takes the first one at or above t and blends
    // it with its predecessor. For t = 0.125 that is halfway between the first two, giving (0, 30,
    // 120).
    static constexpr std::array<Stop, 6> stops{{{0.0, 0, 0, 40},
                                                {0.25, 0, 60, 200},
                                                {0.5, 0, 200, 200},
                                                {0.7, 240, 230, 0},
                                                {0.88, 230, 30, 0},
                                                {1.0, 255, 255, 255}}};
    t = std::clamp(t, 0.0, 1.0);
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            const Stop &a = stops[i - 1];
            const Stop &b = stops[i];
            const double f = (t - a.at) / (b.at - a.at);
            return qRgb(static_cast<int>(a.r + (b.r - a.r) * f), static_cast<int>(a.g + (b.g - a.g) * f),
                        static_cast<int>(a.b + (b.b - a.b) * f));
        }
    }
    return qRgb(255, 255, 255);
}

// Time steps that read as clock times.
std::int64_t TimeStep(std::int64_t spanMs, int count)
{
    static constexpr std::int64_t steps[] = {1'000,      2'000,      5'000,      10'000,      15'000,
                                             30'000,     60'000,     120'000,    300'000,     600'000,
                                             900'000,    1'800'000,  3'600'000,  7'200'000,   10'800'000,
                                             21'600'000, 43'200'000, 86'400'000, 172'800'000, 604'800'000};
    // The first step that fits wins, so the table must stay in ascending order. One hour with a
    // count of 10 gives ten minutes: 5-minute steps would make 12, 10-minute steps make 6.
    for (const std::int64_t s : steps) {
        if (spanMs / s <= count)
            return s;
    }
    // Spans too long for weekly ticks are divided evenly; the added 1 rounds the step up.
    return spanMs / std::max(count, 1) + 1;
}

} // namespace

double NiceStep(double span, int count)
{
    // The negated test also catches NaN, and log10 below needs a positive value.
    if (!(span > 0) || count < 1)
        return 1.0;
    // The result is never finer than span / count. A span of 300 MHz with a count of 8 gives raw =
    // 37.5 MHz and power = 10 MHz; 10 and 20 MHz are too small, so the step is 50 MHz.
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw)
            return m * power;
    }
    return 10.0 * power;
}

QImage RenderHeatmap(const HeatmapBins &bins)
{
    const int w = bins.columns();
    const int h = bins.rows();
    QImage image(w + HeatmapLayout::left + HeatmapLayout::right,
                 h + HeatmapLayout::top + HeatmapLayout::bottom, QImage::Format_RGB32);
    image.fill(QColor(24, 24, 24));
    float lo = bins.lowest();
    float hi = bins.highest();
    // Without any reading both limits are NaN, so the legend gets a fixed range to show.
    if (std::isnan(lo)) {
        lo = -120.0f;
        hi = 0.0f;
    }
    // Equal or nearly equal levels would make the scale below divide by zero or blow tiny
    // differences up to the full palette.
    if (hi - lo < 1.0f)
        hi = lo + 1.0f;
    // Blending colours 256 times up front replaces a palette search for each cell.
    std::array<QRgb, 256> lut{};
    for (std::size_t i = 0; i < lut.size(); ++i)
        lut[i] = Palette(static_cast<double>(i) / 255.0);
    const float scale = 255.0f / (hi - lo);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y + HeatmapLayout::top)) + HeatmapLayout::left;
        for (int x = 0; x < w; ++x) {
            const float v = bins.at(x, y);
            // An empty cell keeps the dark grey background, which sets it apart from a weak level.
            if (std::isnan(v))
                continue;
            line[x] = lut[static_cast<std::size_t>(std::clamp((v - lo) * scale, 0.0f, 255.0f))];
        }
    }

    QPainter p(&image);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    const QRect plot(HeatmapLayout::left, HeatmapLayout::top, w, h);
    // The outline runs one pixel outside the plot on all sides, so it covers no cells.
    p.drawRect(plot.adjusted(-1, -1, 0, 0));

    // Frequency axis, MHz.
    const double lowHz = static_cast<double>(bins.lowHz());
    const double spanHz = static_cast<double>(bins.highHz() - bins.lowHz());
    // Aims at one tick per 120 pixels, which leaves room for the 100-pixel label boxes.
    const double fStep = NiceStep(spanHz, std::max(2, w / 120));
    // Starts at the first multiple of the step inside the range, so labels are round frequencies
    // and not offsets from the left edge.
    for (double f = std::ceil(lowHz / fStep) * fStep; f <= lowHz + spanHz; f += fStep) {
        const int x = plot.left() + static_cast<int>(std::lround((f - lowHz) / spanHz * w));
        p.drawLine(x, plot.bottom() + 1, x, plot.bottom() + 5);
        const QString label = QString::number(f / 1e6, 'f',
                                              fStep >= 1e6   ? 0
                                              : fStep >= 1e5 ? 1
                                              : fStep >= 1e4 ? 2
                                                             : 3);
        p.drawText(QRect(x - 50, plot.bottom() + 6, 100, 16), Qt::AlignHCenter | Qt::AlignTop, label);
    }
    p.drawText(QRect(plot.left(), plot.bottom() + 24, w, 20), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Frequency (MHz)"));

    // Time axis, UTC, oldest at the top.
    const std::int64_t firstMs = bins.rowStartMs(0);
    // This is the start of the last row, not the end of the recording, which is why the ticks
    // below map the time span onto h - 1 rows.
    const std::int64_t lastMs = bins.rowStartMs(h - 1);
    p.drawText(QRect(4, 4, HeatmapLayout::left + w, 20), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("UTC from %1 to %2").arg(FormatUtc(firstMs), FormatUtc(lastMs)));
    if (bins.rowPerSweep()) {
        // Rows that stand for sweeps need not be evenly spaced in time, so labels go by row and
        // show each row's own time. With 100 rows a label comes every 50; below 40 rows only the
        // top one has a label.
        const int every = std::max(1, h / std::max(1, h / 40));
        for (int row = 0; row < h; row += every) {
            const int y = plot.top() + row;
            p.drawLine(plot.left() - 5, y, plot.left() - 1, y);
            p.drawText(QRect(0, y - 8, plot.left() - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
                       FormatUtc(bins.rowStartMs(row)).mid(11, 12));
        }
    } else {
        // A single row has equal first and last times; the minimum of 1 keeps the division below
        // valid.
        const std::int64_t spanMs = std::max<std::int64_t>(1, lastMs - firstMs);
        const std::int64_t tStep = TimeStep(spanMs, std::max(2, h / 40));
        // Rounds the first tick up to a multiple of the step: 12,345 ms with a 5,000 ms step
        // starts at 15,000.
        for (std::int64_t t = (firstMs + tStep - 1) / tStep * tStep; t <= lastMs; t += tStep) {
            const int y = plot.top() + static_cast<int>((t - firstMs) * (h - 1) / spanMs);
            p.drawLine(plot.left() - 5, y, plot.left() - 1, y);
            // The labels are cut out by position, so they depend on the layout FormatUtc returns.
            // Steps of a day or more take the first ten characters, shorter ones eight from
            // position 11.
            const QString text = FormatUtc(t);
            p.drawText(QRect(0, y - 8, plot.left() - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
                       tStep >= 86'400'000 ? text.left(10) : text.mid(11, 8));
        }
    }

    // Legend: the colour bar and its levels.
    const QRect bar(plot.right() + 20, plot.top(), 16, h);
    for (int y = 0; y < h; ++y) {
        // The top line is the highest level. The divisor is kept at 1 or more for a picture one
        // row high.
        const double t = 1.0 - static_cast<double>(y) / std::max(1, h - 1);
        p.setPen(QColor(Palette(t)));
        p.drawLine(bar.left(), bar.top() + y, bar.right(), bar.top() + y);
    }
    p.setPen(Qt::white);
    const double dbStep = NiceStep(hi - lo, std::max(2, h / 50));
    for (double db = std::ceil(lo / dbStep) * dbStep; db <= hi; db += dbStep) {
        // Mirrors the bar's direction: lo lands on its bottom line and hi on its top line.
        const int y = bar.bottom() - static_cast<int>(std::lround((db - lo) / (hi - lo) * (h - 1)));
        p.drawLine(bar.right() + 1, y, bar.right() + 4, y);
        p.drawText(QRect(bar.right() + 6, y - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(db, 'f', dbStep < 1 ? 1 : 0));
    }
    p.drawText(QRect(bar.left() - 10, plot.top() - 18, 80, 16), Qt::AlignLeft, QStringLiteral("dB"));
    return image;
}

} // namespace QV
