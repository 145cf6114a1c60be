#include "analysis/AmplitudeChain.h"

#include "sweep/TraceStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>

namespace QV {

void AmplitudeChain::addTable(CorrectionTable table)
{
    for (CorrectionTable &t : tables_) {
        if (t.name() == table.name()) {
            t = std::move(table);
            return;
        }
    }
    tables_.push_back(std::move(table));
}

bool AmplitudeChain::removeTable(const QString &name)
{
    const auto it = std::find_if(tables_.begin(), tables_.end(),
                                 [&](const CorrectionTable &t) { return t.name() == name; });
    if (it == tables_.end())
        return false;
    tables_.erase(it);
    return true;
}

bool AmplitudeChain::identity() const
{
    return offsetDb_ == 0.0 && tables_.empty() && Info(unit_).fromDbm == 0.0;
}

double AmplitudeChain::correctionDb(double mhz) const
{
    double sum = 0.0;
    for (const CorrectionTable &t : tables_)
        sum += t.valueAt(mhz);
    return sum;
}

double AmplitudeChain::shown(double mhz, double analyzerLevel) const
{
    return analyzerLevel + offsetDb_ + correctionDb(mhz) + Info(unit_).fromDbm;
}

double AmplitudeChain::analyzer(double mhz, double shownLevel) const
{
    return shownLevel - offsetDb_ - correctionDb(mhz) - Info(unit_).fromDbm;
}

namespace {

// One stretch of a table over rising frequencies, up to (not including) point index `end`: each
// level there gains base + slope * MHz, or base alone where the table holds its end value.
struct Stretch {
    std::size_t end = 0;
    double base = 0.0;
    double slope = 0.0;
    bool held = false;
};

// A table's stretches over rising frequencies (`frequency` of each element of `sweep`), each found
// by a binary search, so a sweep costs a pass whatever the table size.
template <class Sweep, class Frequency>
void RisingStretches(const CorrectionTable &table, const Sweep &sweep, Frequency frequency,
                     std::vector<Stretch> &out)
{
    const std::vector<TablePoint> &p = table.points();
    const std::size_t n = std::size(sweep);
    const auto at = [&](std::size_t from, double f) {
        return static_cast<std::size_t>(
            std::ranges::lower_bound(std::begin(sweep) + from, std::end(sweep), f, {}, frequency) -
            std::begin(sweep));
    };
    const auto after = [&](std::size_t from, double f) {
        return static_cast<std::size_t>(
            std::ranges::upper_bound(std::begin(sweep) + from, std::end(sweep), f, {}, frequency) -
            std::begin(sweep));
    };
    const auto add = [&](Stretch s) {
        if (out.empty() ? s.end > 0 : s.end > out.back().end)
            out.push_back(s);
    };
    out.clear();
    // Held at the ends, the first point's value up to and at its frequency.
    std::size_t i = after(0, p.front().mhz);
    add({.end = i, .base = p.front().value, .held = true});
    const std::size_t tail = at(i, p.back().mhz);
    for (std::size_t k = 0; k + 1 < p.size() && i < tail; ++k) {
        const TablePoint &a = p[k];
        const TablePoint &b = p[k + 1];
        if (!(b.mhz > a.mhz))
            continue;
        // Up to and at b: at a frequency two points share, the first one's value.
        const std::size_t end = std::min(after(i, b.mhz), tail);
        const double slope = (b.value - a.value) / (b.mhz - a.mhz);
        add({.end = end, .base = a.value - slope * a.mhz, .slope = slope});
        i = end;
    }
    add({.end = n, .base = p.back().value, .held = true});
}

template <class Sweep, class Frequency>
std::vector<std::vector<Stretch>> TableStretches(const std::vector<CorrectionTable> &tables,
                                                 const Sweep &sweep, Frequency frequency)
{
    std::vector<std::vector<Stretch>> stretches;
    for (const CorrectionTable &t : tables) {
        if (!t.empty())
            RisingStretches(t, sweep, frequency, stretches.emplace_back());
    }
    return stretches;
}

// A sweep is shifted a chunk at a time, every table in turn, so its arrays pass through the first
// level cache once whatever the number of tables.
constexpr std::size_t kChunk = 1024;

// What a stretch adds at frequency x.
template <bool Held> double Shift(const Stretch &s, double x)
{
    if constexpr (Held)
        return s.base;
    else
        return s.base + s.slope * x;
}

// Adds one table's stretch, or two tables' at once (one read and write of each level, the sums in
// the order one table after the other gives), over points [from, to).
template <bool Held>
void AddOne(const Stretch &a, const double *mhz, double *out, std::size_t from, std::size_t to)
{
    for (std::size_t j = from; j < to; ++j)
        out[j] += Shift<Held>(a, mhz[j]);
}

template <bool HeldA, bool HeldB>
void AddTwo(const Stretch &a, const Stretch &b, const double *mhz, double *out, std::size_t from,
            std::size_t to)
{
    for (std::size_t j = from; j < to; ++j)
        out[j] = (out[j] + Shift<HeldA>(a, mhz[j])) + Shift<HeldB>(b, mhz[j]);
}

// Walks a sweep of n points chunk by chunk: fill(first, last) writes the chunk's frequencies and
// constant part and says whether the frequencies still rise; then the tables are added, two at a
// time, while the chunk is in the cache. False, with the levels half done, as soon as a chunk's
// frequencies fall.
template <class Fill>
bool AddInChunks(const std::vector<std::vector<Stretch>> &stretches, const double *mhz, double *out,
                 std::size_t n, Fill fill)
{
    std::vector<std::size_t> next(stretches.size(), 0);
    const auto at = [&](std::size_t t, std::size_t i) -> const Stretch & {
        while (stretches[t][next[t]].end <= i)
            ++next[t];
        return stretches[t][next[t]];
    };
    for (std::size_t first = 0; first < n; first += kChunk) {
        const std::size_t last = std::min(n, first + kChunk);
        if (!fill(first, last))
            return false;
        std::size_t t = 0;
        for (; t + 1 < stretches.size(); t += 2) {
            for (std::size_t i = first; i < last;) {
                const Stretch &a = at(t, i);
                const Stretch &b = at(t + 1, i);
                const std::size_t to = std::min({a.end, b.end, last});
                if (a.held && b.held)
                    AddTwo<true, true>(a, b, mhz, out, i, to);
                else if (a.held)
                    AddTwo<true, false>(a, b, mhz, out, i, to);
                else if (b.held)
                    AddTwo<false, true>(a, b, mhz, out, i, to);
                else
                    AddTwo<false, false>(a, b, mhz, out, i, to);
                i = to;
            }
        }
        for (; t < stretches.size(); ++t) {
            for (std::size_t i = first; i < last;) {
                const Stretch &a = at(t, i);
                const std::size_t to = std::min(a.end, last);
                if (a.held)
                    AddOne<true>(a, mhz, out, i, to);
                else
                    AddOne<false>(a, mhz, out, i, to);
                i = to;
            }
        }
    }
    return true;
}

} // namespace

void AmplitudeChain::addTables(std::span<const double> mhz, std::span<double> levels, bool ascending) const
{
    if (ascending) {
        AddInChunks(TableStretches(tables_, mhz, std::identity()), mhz.data(), levels.data(), levels.size(),
                    [](std::size_t, std::size_t) { return true; });
        return;
    }
    for (const CorrectionTable &t : tables_) {
        if (t.empty())
            continue;
        std::size_t cursor = 0;
        for (std::size_t i = 0; i < levels.size(); ++i)
            levels[i] += t.valueAt(mhz[i], cursor);
    }
}

void AmplitudeChain::shownLevels(const std::vector<TracePoint> &points, std::vector<double> &out) const
{
    std::vector<double> mhz;
    shownLevels(points, mhz, out);
}

bool AmplitudeChain::shownLevels(const std::vector<TracePoint> &points, std::vector<double> &mhz,
                                 std::vector<double> &out) const
{
    const std::size_t n = points.size();
    mhz.resize(n);
    out.resize(n);
    const double constant = offsetDb_ + Info(unit_).fromDbm;
    double *x = mhz.data();
    double *level = out.data();
    const TracePoint *p = points.data();
    const auto read = [=](std::size_t first, std::size_t last) {
        // Whether the frequencies rise costs nothing beside the wide points' read.
        double before = first > 0 ? p[first - 1].x : -std::numeric_limits<double>::infinity();
        bool falls = false;
        for (std::size_t i = first; i < last; ++i) {
            const double f = p[i].x;
            x[i] = f;
            level[i] = p[i].y + constant;
            falls |= f < before;
            before = f;
        }
        return !falls;
    };
    // The wide trace points are read once, each chunk shifted while it is in the cache.
    if (AddInChunks(TableStretches(tables_, points, &TracePoint::x), mhz.data(), out.data(), n, read))
        return true;
    // Falling frequencies: the tables looked up point by point.
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = p[i].x;
        level[i] = p[i].y + constant;
    }
    addTables(mhz, out, false);
    return false;
}

void AmplitudeChain::shownLevels(std::span<const double> mhz, std::span<const double> levels,
                                 std::vector<double> &out) const
{
    const std::size_t n = levels.size();
    out.resize(n);
    const double constant = offsetDb_ + Info(unit_).fromDbm;
    const std::span<const double> at = mhz.first(n);
    const auto read = [&, constant](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i)
            out[i] = levels[i] + constant;
        const std::size_t before = first > 0 ? first - 1 : 0;
        return Rising(at.subspan(before, last - before));
    };
    if (!tables_.empty() &&
        AddInChunks(TableStretches(tables_, at, std::identity()), at.data(), out.data(), n, read))
        return;
    read(0, n);
    if (!tables_.empty())
        addTables(at, out, false);
}

void AmplitudeChain::shifts(std::span<const double> mhz, std::vector<double> &out) const
{
    out.assign(mhz.size(), offsetDb_ + Info(unit_).fromDbm);
    if (!tables_.empty())
        addTables(mhz, out, Rising(mhz));
}

QString AmplitudeChain::describe() const
{
    QStringList parts;
    if (offsetDb_ != 0.0)
        parts << QStringLiteral("Offset %1%2 dB").arg(offsetDb_ > 0 ? "+" : "").arg(offsetDb_, 0, 'f', 1);
    if (!tables_.empty()) {
        QStringList names;
        for (const CorrectionTable &t : tables_)
            names << t.name();
        parts << QStringLiteral("tables: ") + names.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral(", "));
}

QString AmplitudeChain::toText() const
{
    QJsonArray tables;
    for (const CorrectionTable &t : tables_) {
        QJsonArray points;
        for (const TablePoint &p : t.points())
            points.append(QJsonArray{p.mhz, p.value});
        tables.append(QJsonObject{{"name", t.name()}, {"points", points}});
    }
    const QJsonObject o{
        {"unit", QString::fromLatin1(Info(unit_).mnemonic)}, {"offset", offsetDb_}, {"tables", tables}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<AmplitudeChain> AmplitudeChain::fromText(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    AmplitudeChain chain;
    const auto unit = ParseLevelUnit(o.value("unit").toString());
    if (!unit)
        return std::nullopt;
    chain.unit_ = *unit;
    chain.offsetDb_ = o.value("offset").toDouble();
    for (const QJsonValue &tv : o.value("tables").toArray()) {
        const QJsonObject t = tv.toObject();
        std::vector<TablePoint> points;
        for (const QJsonValue &pv : t.value("points").toArray()) {
            const QJsonArray pair = pv.toArray();
            if (pair.size() != 2)
                return std::nullopt;
            points.push_back({pair[0].toDouble(), pair[1].toDouble()});
        }
        chain.tables_.emplace_back(t.value("name").toString(), std::move(points));
    }
    return chain;
}

} // namespace QV
