#include "analysis/AmplitudeChain.h"

#include "sweep/TraceStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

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

bool Ascending(std::span<const double> mhz)
{
    return std::is_sorted(mhz.begin(), mhz.end());
}

// Adds one table to levels over rising frequencies: each stretch between two table points is one
// loop without a branch, found by a binary search, so a sweep costs a pass whatever the table size.
void AddRising(const CorrectionTable &table, std::span<const double> mhz, std::span<double> levels)
{
    const std::vector<TablePoint> &p = table.points();
    const std::size_t n = mhz.size();
    const auto at = [&](std::size_t from, double f) {
        return static_cast<std::size_t>(std::lower_bound(mhz.begin() + from, mhz.end(), f) - mhz.begin());
    };
    const auto after = [&](std::size_t from, double f) {
        return static_cast<std::size_t>(std::upper_bound(mhz.begin() + from, mhz.end(), f) - mhz.begin());
    };
    // Held at the ends, the first point's value up to and at its frequency.
    std::size_t i = after(0, p.front().mhz);
    for (std::size_t j = 0; j < i; ++j)
        levels[j] += p.front().value;
    const std::size_t tail = at(i, p.back().mhz);
    for (std::size_t k = 0; k + 1 < p.size() && i < tail; ++k) {
        const TablePoint &a = p[k];
        const TablePoint &b = p[k + 1];
        if (!(b.mhz > a.mhz))
            continue;
        // Up to and at b: at a frequency two points share, the first one's value.
        const std::size_t end = std::min(after(i, b.mhz), tail);
        const double slope = (b.value - a.value) / (b.mhz - a.mhz);
        const double base = a.value - slope * a.mhz;
        for (std::size_t j = i; j < end; ++j)
            levels[j] += base + slope * mhz[j];
        i = end;
    }
    for (std::size_t j = std::max(i, tail); j < n; ++j)
        levels[j] += p.back().value;
}

} // namespace

void AmplitudeChain::addTables(std::span<const double> mhz, std::span<double> levels, bool ascending) const
{
    for (const CorrectionTable &t : tables_) {
        if (t.empty())
            continue;
        if (ascending) {
            AddRising(t, mhz, levels);
            continue;
        }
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

void AmplitudeChain::shownLevels(const std::vector<TracePoint> &points, std::vector<double> &mhz,
                                 std::vector<double> &out) const
{
    const std::size_t n = points.size();
    mhz.resize(n);
    out.resize(n);
    const double constant = offsetDb_ + Info(unit_).fromDbm;
    for (std::size_t i = 0; i < n; ++i) {
        mhz[i] = points[i].x;
        out[i] = points[i].y + constant;
    }
    if (!tables_.empty())
        addTables(mhz, out, Ascending(mhz));
}

void AmplitudeChain::shownLevels(std::span<const double> mhz, std::span<const double> levels,
                                 std::vector<double> &out) const
{
    out.resize(levels.size());
    const double constant = offsetDb_ + Info(unit_).fromDbm;
    for (std::size_t i = 0; i < levels.size(); ++i)
        out[i] = levels[i] + constant;
    if (!tables_.empty())
        addTables(mhz.first(levels.size()), out, Ascending(mhz.first(levels.size())));
}

void AmplitudeChain::shifts(std::span<const double> mhz, std::vector<double> &out) const
{
    out.assign(mhz.size(), offsetDb_ + Info(unit_).fromDbm);
    if (!tables_.empty())
        addTables(mhz, out, Ascending(mhz));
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
