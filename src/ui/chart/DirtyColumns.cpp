#include "ui/chart/DirtyColumns.h"

#include <algorithm>
#include <optional>

namespace QV {

namespace {

ColumnSpan Columns(const QRect &box)
{
    return {box.left(), box.right()};
}

// Sorts and joins spans that overlap or touch.
void Merge(std::vector<ColumnSpan> &spans)
{
    std::erase_if(spans, [](const ColumnSpan &s) { return s.width() <= 0; });
    std::sort(spans.begin(), spans.end(),
              [](const ColumnSpan &a, const ColumnSpan &b) { return a.left < b.left; });
    std::size_t kept = 0;
    for (const ColumnSpan &s : spans) {
        if (kept > 0 && s.left <= spans[kept - 1].right + 1)
            spans[kept - 1].right = std::max(spans[kept - 1].right, s.right);
        else
            spans[kept++] = s;
    }
    spans.resize(kept);
}

// The span that `box` reaches into without lying inside it, widened to take the box whole;
// nothing when it meets none that way.
std::optional<ColumnSpan> Straddled(const std::vector<ColumnSpan> &spans, const QRect &box, int reach)
{
    for (const ColumnSpan &s : spans) {
        const bool meets = box.left() <= s.right + reach && box.right() >= s.left - reach;
        if (meets && (box.left() < s.left || box.right() > s.right))
            return ColumnSpan{std::min(s.left, box.left()), std::max(s.right, box.right())};
    }
    return std::nullopt;
}

} // namespace

std::vector<ColumnSpan> DirtyColumns(std::vector<ColumnSpan> changed, std::span<const ChartDecoration> before,
                                     std::span<const ChartDecoration> now, int reach)
{
    std::vector<ColumnSpan> spans = std::move(changed);
    // Both lists in id order: walk them side by side.
    auto b = before.begin();
    auto n = now.begin();
    while (b != before.end() || n != now.end()) {
        if (n == now.end() || (b != before.end() && b->id < n->id)) {
            spans.push_back(Columns((b++)->box));
        } else if (b == before.end() || n->id < b->id) {
            spans.push_back(Columns((n++)->box));
        } else {
            if (!(*b == *n)) {
                spans.push_back(Columns(b->box));
                spans.push_back(Columns(n->box));
            }
            ++b;
            ++n;
        }
    }
    Merge(spans);
    // Taking a box in can widen a span into another box: until none is cut.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto list : {before, now}) {
            for (const ChartDecoration &d : list) {
                if (const auto wider =
                        !d.smoothed || d.box.isEmpty() ? std::nullopt : Straddled(spans, d.box, reach)) {
                    spans.push_back(*wider);
                    Merge(spans);
                    grew = true;
                }
            }
        }
    }
    return spans;
}

} // namespace QV
