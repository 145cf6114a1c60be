#pragma once

#include <algorithm>
#include <limits>
#include <span>
#include <vector>

namespace QV {

// Which pixel column of the plot an x value falls in: the axis maps lower .. upper onto `columns`
// whole pixel columns, linearly or logarithmically, as the chart's x axis does.
struct ColumnMapping {
    // What columnOf gives for an x that has no place at all (NaN).
    static constexpr int kNoColumn = std::numeric_limits<int>::min();

    double lower = 0.0;
    double upper = 0.0;
    bool logarithmic = false;
    int columns = 0;

    // The column of x: 0 .. columns - 1 on the plot, -1 left of it (also x <= 0 on a logarithmic
    // axis), `columns` at or right of its upper end, kNoColumn for NaN.
    int columnOf(double x) const;

    bool operator==(const ColumnMapping &) const = default;
};

// The exact extent of a trace's levels in every pixel column, kept up to date point by point, so
// a frame draws a few vertices per column however many points the trace has. The points are
// given as x and level arrays, index for index; a NaN level is no point at all.
class ColumnEnvelope {
public:
    struct Column {
        int count = 0;  // points with a level in this column
        int first = -1; // lowest point index
        int last = -1;  // highest point index
        int low = -1;   // the point of the lowest level (the first such point)
        int high = -1;  // the point of the highest level
        double lowLevel = 0.0;
        double highLevel = 0.0;
    };

    // Bins every point anew for `mapping`.
    void rebuild(const ColumnMapping &mapping, std::span<const double> x, std::span<const double> y);
    // Points first .. last - 1 have new values (x and level): only the columns they left or entered
    // are recomputed. A new point count rebuilds everything.
    void update(std::span<const double> x, std::span<const double> y, int first, int last);
    // New levels, but every point kept its x: each point stays in its column and only the columns'
    // extents are recomputed, with no x mapped again. A new point count is refused (false).
    bool refreshLevels(std::span<const double> y);
    // The same with the levels read as level(i), called exactly once for every point 0 .. n - 1 in
    // index order, so a caller can make (copy) the levels in the same pass.
    template <class Level> bool refreshLevels(int n, Level level);

    const ColumnMapping &mapping() const { return mapping_; }
    int pointCount() const { return static_cast<int>(binOf_.size()); }

    // Column c in -1 .. columns: the two beyond the plot's edges hold what lies outside it.
    const Column &column(int c) const { return bins_[static_cast<std::size_t>(c + 1)]; }
    // The column point i was binned into.
    int columnOfPoint(int i) const { return BinToColumn(binOf_[static_cast<std::size_t>(i)]); }

    // Appends, in drawing order, the points whose line shows every column's extent: per column its
    // lowest and highest (the nearer to the line's last vertex first), beyond the edges only the
    // point next to the plot. With at most one point per column this is every point, in order.
    // y is the levels the envelope was built from.
    void appendVertices(std::span<const double> y, std::vector<int> &out) const;

    // Calls visit(i) for every point binned into a column of cFirst .. cLast.
    template <class Visit> void forEachPoint(int cFirst, int cLast, Visit visit) const
    {
        const int lo = std::max(cFirst, -1) + 1;
        const int hi = std::min(cLast, mapping_.columns) + 1;
        for (int b = lo; b <= hi; ++b) {
            const Span s = spans_[static_cast<std::size_t>(b)];
            for (int i = s.begin; i < s.end; ++i) {
                if (binOf_[static_cast<std::size_t>(i)] == b)
                    visit(i);
            }
        }
    }

private:
    static constexpr int kNoBin = -1;
    // Noisy levels make the comparisons unpredictable, so they select rather than branch.
    static void Accumulate(Column &c, int i, double level)
    {
        if (c.count++ == 0) {
            c.first = c.low = c.high = i;
            c.lowLevel = c.highLevel = level;
        }
        const bool lower = level < c.lowLevel;
        const bool higher = level > c.highLevel;
        c.low = lower ? i : c.low;
        c.lowLevel = lower ? level : c.lowLevel;
        c.high = higher ? i : c.high;
        c.highLevel = higher ? level : c.highLevel;
        c.last = i;
    }

    // Point indices that hold every point of a bin (and possibly others that left it).
    struct Span {
        int begin = 0;
        int end = 0;
    };

    int binOfX(double x) const;
    static int BinToColumn(int bin) { return bin == kNoBin ? ColumnMapping::kNoColumn : bin - 1; }
    void recompute(int bin, std::span<const double> y);
    void noteContiguous();

    ColumnMapping mapping_;
    double scale_ = 0.0;
    std::vector<int> binOf_;
    std::vector<Column> bins_;
    std::vector<Span> spans_;
    std::vector<int> dirty_;
    std::vector<char> isDirty_;
    // Every bin's span holds only its own points and the spans follow each other in bin order
    // (a trace in x order), so a bin is a plain run.
    bool contiguous_ = false;
    long long binned_ = 0; // points with a bin
};

template <class Level> bool ColumnEnvelope::refreshLevels(int n, Level level)
{
    if (n != pointCount())
        return false;
    if (!contiguous_) {
        std::fill(bins_.begin(), bins_.end(), Column{});
        for (int i = 0; i < n; ++i) {
            const double v = level(i);
            const int b = binOf_[static_cast<std::size_t>(i)];
            if (b != kNoBin && v == v)
                Accumulate(bins_[static_cast<std::size_t>(b)], i, v);
        }
        return true;
    }
    int next = 0;
    for (std::size_t b = 0; b < bins_.size(); ++b) {
        const Span s = spans_[b];
        Column c;
        if (s.begin < s.end) {
            // Points with no column lie between the runs.
            for (; next < s.begin; ++next)
                level(next);
            int i = s.begin;
            double v = level(i);
            while (v != v && ++i < s.end)
                v = level(i);
            if (i < s.end) {
                c.count = 1;
                c.first = c.last = c.low = c.high = i;
                c.lowLevel = c.highLevel = v;
            }
            for (++i; i < s.end; ++i) {
                v = level(i);
                // A NaN compares false both ways, so only the count and the last point need to ask.
                const bool has = v == v;
                const bool lower = v < c.lowLevel;
                const bool higher = v > c.highLevel;
                c.count += has ? 1 : 0;
                c.last = has ? i : c.last;
                c.low = lower ? i : c.low;
                c.lowLevel = lower ? v : c.lowLevel;
                c.high = higher ? i : c.high;
                c.highLevel = higher ? v : c.highLevel;
            }
            next = s.end;
        }
        bins_[b] = c;
    }
    for (; next < n; ++next)
        level(next);
    return true;
}

} // namespace QV
