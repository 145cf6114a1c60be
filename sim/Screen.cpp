/*
 * Turns a trace of dB levels into an RGB565 picture and pixels into bytes. Render paints the grid,
 * then the trace, then the markers, so later layers cover earlier ones. The trace is first reduced
 * to a range of rows per graph column, and both the trace line and the markers are drawn from that
 * reduction. All painting goes through Canvas::Set, which does the clipping.
 */
#include "Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sim {

namespace {

constexpr int kDivisionsX = 10;
constexpr int kDivisionsY = 8;

// Holds a reference, so the pixel vector must outlive it and have kWidth * kHeight elements: Set
// checks coordinates against those constants, not against the vector's size.
class Canvas {
public:
    explicit Canvas(std::vector<std::uint16_t> &pixels) : pixels_(pixels) {}

    void Set(int x, int y, std::uint16_t colour)
    {
        if (x >= 0 && x < Screen::kWidth && y >= 0 && y < Screen::kHeight)
            pixels_[static_cast<std::size_t>(y) * Screen::kWidth + x] = colour;
    }

    void VerticalLine(int x, int y0, int y1, std::uint16_t colour)
    {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            Set(x, y, colour);
    }

    void HorizontalLine(int x0, int x1, int y, std::uint16_t colour)
    {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            Set(x, y, colour);
    }

    // Bresenham's algorithm for any direction, painting both end points. `error` tracks the
    // distance from the ideal line; from (0,0) to (2,1) it paints (0,0), (1,1) and (2,1).
    void Line(int x0, int y0, int x1, int y1, std::uint16_t colour)
    {
        const int dx = std::abs(x1 - x0);
        const int dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1;
        const int sy = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        while (true) {
            Set(x0, y0, colour);
            if (x0 == x1 && y0 == y1)
                return;
            // Taken once before either step, so both tests see the same error and one round can
            // move diagonally.
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x0 += sx;
            }
            if (twice <= dx) {
                error += dx;
                y0 += sy;
            }
        }
    }

private:
    std::vector<std::uint16_t> &pixels_;
};

// Maps 0 dB to row 20 and -120 dB to row 219; -60 dB falls on 119.5 and rounds to 120. Levels off
// the scale stick to the nearest edge.
int RowOf(double db)
{
    const double fraction = (Screen::kTopDb - db) / (Screen::kTopDb - Screen::kBottomDb);
    const double row = Screen::kTop + fraction * (Screen::kGraphHeight - 1);
    return static_cast<int>(
        std::lround(std::clamp(row, double(Screen::kTop), double(Screen::kTop + Screen::kGraphHeight - 1))));
}

void DrawGrid(Canvas &canvas)
{
    const int right = Screen::kLeft + Screen::kGraphWidth - 1;
    const int bottom = Screen::kTop + Screen::kGraphHeight - 1;
    for (int i = 1; i < kDivisionsX; ++i) {
        // Multiplying before dividing keeps the integer positions exact: a line every 30 columns,
        // and below every 25 rows.
        const int x = Screen::kLeft + i * Screen::kGraphWidth / kDivisionsX;
        for (int y = Screen::kTop; y <= bottom; y += 2)
            canvas.Set(x, y, Screen::kGrid);
    }
    for (int i = 1; i < kDivisionsY; ++i) {
        const int y = Screen::kTop + i * Screen::kGraphHeight / kDivisionsY;
        for (int x = Screen::kLeft; x <= right; x += 2)
            canvas.Set(x, y, Screen::kGrid);
    }
    // Drawn after the dotted grid so the frame stays solid where the two meet.
    canvas.HorizontalLine(Screen::kLeft, right, Screen::kTop, Screen::kFrame);
    canvas.HorizontalLine(Screen::kLeft, right, bottom, Screen::kFrame);
    canvas.VerticalLine(Screen::kLeft, Screen::kTop, bottom, Screen::kFrame);
    canvas.VerticalLine(right, Screen::kTop, bottom, Screen::kFrame);
}

struct Column {
    int top = 0;    // smallest row = highest level
    int bottom = 0; // largest row
    bool used = false;
};

// One column of the graph per pixel; with more points than pixels each column spans min..max.
std::vector<Column> Columns(std::span<const double> traceDb)
{
    std::vector<Column> columns(Screen::kGraphWidth);
    const std::size_t n = traceDb.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The first point lands in column 0 and the last in 299; with 600 points, point 300 lands
        // in 149. A single point would divide by zero, so it gets column 0.
        const int x = n > 1 ? static_cast<int>(i * (Screen::kGraphWidth - 1) / (n - 1)) : 0;
        const int row = RowOf(traceDb[i]);
        Column &column = columns[x];
        if (!column.used) {
            column = {row, row, true};
        } else {
            column.top = std::min(column.top, row);
            column.bottom = std::max(column.bottom, row);
        }
    }
    return columns;
}

void DrawTrace(Canvas &canvas, const std::vector<Column> &columns)
{
    int lastX = -1;
    int lastRow = 0;
    for (int x = 0; x < Screen::kGraphWidth; ++x) {
        const Column &column = columns[x];
        if (!column.used)
            continue;
        canvas.VerticalLine(Screen::kLeft + x, column.top, column.bottom, Screen::kTrace);
        // Joins the tops of neighbouring used columns, which bridges the gaps left when there are
        // fewer points than columns.
        if (lastX >= 0)
            canvas.Line(Screen::kLeft + lastX, lastRow, Screen::kLeft + x, column.top, Screen::kTrace);
        lastX = x;
        lastRow = column.top;
    }
}

// A small downward triangle just above each of the strongest column peaks, at least 10 pixels apart.
void DrawMarkers(Canvas &canvas, const std::vector<Column> &columns)
{
    std::vector<int> candidates;
    for (int x = 0; x < Screen::kGraphWidth; ++x) {
        if (!columns[x].used)
            continue;
        const int row = columns[x].top;
        // Strict on the left but not on the right, so a flat peak counts once: of rows 50, 40, 40,
        // 50 only the first 40 passes. An edge or unused neighbour counts as lower.
        const bool left = x == 0 || !columns[x - 1].used || columns[x - 1].top > row;
        const bool right = x + 1 == Screen::kGraphWidth || !columns[x + 1].used || columns[x + 1].top >= row;
        if (left && right)
            candidates.push_back(x);
    }
    // Strongest first; the stable sort keeps equal peaks in left-to-right order, so the choice is
    // repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](int a, int b) { return columns[a].top < columns[b].top; });
    std::vector<int> chosen;
    for (int x : candidates) {
        if (static_cast<int>(chosen.size()) == Screen::kMaxMarkers)
            break;
        // Stronger peaks claim their surroundings: with columns 100, 105 and 112 in falling
        // strength, 105 is dropped and 112 kept.
        if (std::all_of(chosen.begin(), chosen.end(), [x](int c) { return std::abs(c - x) >= 10; }))
            chosen.push_back(x);
    }
    for (int x : chosen) {
        // The tip sits two rows above the peak and each row upwards is two pixels wider, from 1 to
        // 9. For a peak on the top row the triangle lies in the margin above the graph.
        const int tip = columns[x].top - 2;
        for (int h = 0; h < 5; ++h)
            canvas.HorizontalLine(Screen::kLeft + x - h, Screen::kLeft + x + h, tip - h, Screen::kMarker);
    }
}

} // namespace

std::vector<std::uint16_t> Screen::Render(std::span<const double> traceDb)
{
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, kBackground);
    Canvas canvas(pixels);
    DrawGrid(canvas);
    // An empty trace leaves just the grid and frame.
    if (!traceDb.empty()) {
        const std::vector<Column> columns = Columns(traceDb);
        DrawTrace(canvas, columns);
        DrawMarkers(canvas, columns);
    }
    return pixels;
}

void Screen::AppendImage(std::span<const std::uint16_t> pixels, std::vector<std::uint8_t> &out)
{
    // Appends after whatever `out` already holds, two bytes per pixel.
    out.reserve(out.size() + pixels.size() * 2);
    for (std::uint16_t pixel : pixels) {
        out.push_back(static_cast<std::uint8_t>(pixel >> 8));
        out.push_back(static_cast<std::uint8_t>(pixel & 0xFF));
    }
}

} // namespace sim
