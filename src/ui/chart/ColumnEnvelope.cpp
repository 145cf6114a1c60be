#include "ui/chart/ColumnEnvelope.h"

#include <cmath>
#include <tuple>
#include <utility>

namespace QV {

namespace {

// Columns per unit of x (of ln x on a logarithmic axis), or 0 when the mapping places nothing.
double Scale(const ColumnMapping &m)
{
    if (m.logarithmic)
        return m.lower > 0.0 && m.upper > m.lower ? m.columns / std::log(m.upper / m.lower) : 0.0;
    return m.upper > m.lower ? m.columns / (m.upper - m.lower) : 0.0;
}

// The one place x becomes a column, so binning with a precomputed scale agrees with columnOf.
inline int ColumnAt(const ColumnMapping &m, double scale, double x)
{
    if (std::isnan(x))
        return ColumnMapping::kNoColumn;
    if (scale == 0.0)
        return -1;
    double t = 0.0;
    if (m.logarithmic) {
        if (!(x > 0.0))
            return -1;
        t = std::log(x / m.lower) * scale;
    } else {
        t = (x - m.lower) * scale;
    }
    if (t < 0.0)
        return -1;
    if (!(t < static_cast<double>(m.columns)))
        return m.columns;
    return static_cast<int>(t);
}

} // namespace

int ColumnMapping::columnOf(double x) const
{
    return ColumnAt(*this, Scale(*this), x);
}

inline int ColumnEnvelope::binOfX(double x) const
{
    const int c = ColumnAt(mapping_, scale_, x);
    return c == ColumnMapping::kNoColumn ? kNoBin : c + 1;
}

void ColumnEnvelope::rebuild(const ColumnMapping &mapping, std::span<const double> x,
                             std::span<const double> y)
{
    mapping_ = mapping;
    scale_ = Scale(mapping);
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    const auto binCount = static_cast<std::size_t>(std::max(mapping.columns, 0) + 2);
    bins_.assign(binCount, Column{});
    spans_.assign(binCount, Span{});
    isDirty_.assign(binCount, 0);
    dirty_.clear();
    binOf_.resize(static_cast<std::size_t>(n));
    binned_ = 0;
    // A sweep's points come column by column: the column being filled is kept in locals and
    // written back when the next one starts, not read and written for every point.
    int open = kNoBin;
    Column column;
    Span span;
    const auto close = [&] {
        if (open != kNoBin) {
            bins_[static_cast<std::size_t>(open)] = column;
            spans_[static_cast<std::size_t>(open)] = span;
        }
    };
    for (int i = 0; i < n; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        const int b = binOfX(x[ui]);
        binOf_[ui] = b;
        if (b == kNoBin)
            continue;
        ++binned_;
        if (b != open) {
            close();
            open = b;
            column = bins_[static_cast<std::size_t>(b)];
            span = spans_[static_cast<std::size_t>(b)];
        }
        if (span.begin == span.end)
            span.begin = i;
        span.end = i + 1;
        const double level = y[ui];
        if (!std::isnan(level))
            Accumulate(column, i, level);
    }
    close();
    noteContiguous();
}

void ColumnEnvelope::update(std::span<const double> x, std::span<const double> y, int first, int last)
{
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    if (n != pointCount()) {
        rebuild(mapping_, x, y);
        return;
    }
    first = std::max(first, 0);
    last = std::min(last, n);
    const auto mark = [this](int b) {
        if (b != kNoBin && !isDirty_[static_cast<std::size_t>(b)]) {
            isDirty_[static_cast<std::size_t>(b)] = 1;
            dirty_.push_back(b);
        }
    };
    for (int i = first; i < last; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        const int b = binOfX(x[ui]);
        mark(binOf_[ui]);
        mark(b);
        binned_ += (b != kNoBin ? 1 : 0) - (binOf_[ui] != kNoBin ? 1 : 0);
        binOf_[ui] = b;
        if (b == kNoBin)
            continue;
        Span &s = spans_[static_cast<std::size_t>(b)];
        if (s.begin == s.end) {
            s = Span{i, i + 1};
        } else {
            s.begin = std::min(s.begin, i);
            s.end = std::max(s.end, i + 1);
        }
    }
    // Points that jumped far (a refill over a new range) widen spans; past one pass over all
    // points, a rebuild is the cheaper way.
    long long work = 0;
    for (int b : dirty_) {
        const Span s = spans_[static_cast<std::size_t>(b)];
        work += s.end - s.begin;
    }
    if (work > n) {
        rebuild(mapping_, x, y);
        return;
    }
    for (int b : dirty_) {
        recompute(b, y);
        isDirty_[static_cast<std::size_t>(b)] = 0;
    }
    dirty_.clear();
    noteContiguous();
}

bool ColumnEnvelope::refreshLevels(std::span<const double> y)
{
    if (static_cast<int>(y.size()) != pointCount())
        return false;
    return refreshLevels(pointCount(), [y](int i) { return y[static_cast<std::size_t>(i)]; });
}

void ColumnEnvelope::noteContiguous()
{
    // Every point of a bin lies in its span, so the spans hold nothing else exactly when their
    // lengths add up to the points that have a bin.
    long long spanned = 0;
    int end = 0;
    bool ordered = true;
    for (const Span &s : spans_) {
        if (s.begin == s.end)
            continue;
        spanned += s.end - s.begin;
        ordered = ordered && s.begin >= end;
        end = s.end;
    }
    contiguous_ = ordered && spanned == binned_;
}

void ColumnEnvelope::recompute(int bin, std::span<const double> y)
{
    Span &s = spans_[static_cast<std::size_t>(bin)];
    Column c;
    Span found;
    for (int i = s.begin; i < s.end; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        if (binOf_[ui] != bin)
            continue;
        if (found.begin == found.end)
            found.begin = i;
        found.end = i + 1;
        const double level = y[ui];
        if (std::isnan(level))
            continue;
        Accumulate(c, i, level);
    }
    s = found;
    bins_[static_cast<std::size_t>(bin)] = c;
}

void ColumnEnvelope::appendVertices(std::span<const double> y, std::vector<int> &out) const
{
    if (bins_.empty())
        return;
    const Column &left = bins_.front();
    if (left.count > 0)
        out.push_back(left.last);
    for (std::size_t b = 1; b + 1 < bins_.size(); ++b) {
        const Column &c = bins_[b];
        if (c.count == 0)
            continue;
        // Enter at the end nearer to where the line stands, so the column is stroked once.
        int enter = std::min(c.low, c.high);
        int leave = std::max(c.low, c.high);
        if (!out.empty()) {
            const double at = y[static_cast<std::size_t>(out.back())];
            if (std::abs(c.highLevel - at) < std::abs(c.lowLevel - at))
                std::tie(enter, leave) = std::pair(c.high, c.low);
            else
                std::tie(enter, leave) = std::pair(c.low, c.high);
        }
        out.push_back(enter);
        if (leave != enter)
            out.push_back(leave);
    }
    const Column &right = bins_.back();
    if (right.count > 0)
        out.push_back(right.first);
}

} // namespace QV
