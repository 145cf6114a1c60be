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

void AmplitudeChain::shownLevels(const std::vector<TracePoint> &points, std::vector<double> &out) const
{
    // One pass over the points, whatever the number of tables: a trace point is wide.
    out.resize(points.size());
    const double constant = offsetDb_ + Info(unit_).fromDbm;
    std::vector<std::size_t> cursors(tables_.size(), 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        double level = points[i].y + constant;
        for (std::size_t t = 0; t < tables_.size(); ++t)
            level += tables_[t].valueAt(points[i].x, cursors[t]);
        out[i] = level;
    }
}

void AmplitudeChain::shownLevels(std::span<const double> mhz, std::span<const double> levels,
                                 std::vector<double> &out) const
{
    out.resize(levels.size());
    const double constant = offsetDb_ + Info(unit_).fromDbm;
    for (std::size_t i = 0; i < levels.size(); ++i)
        out[i] = levels[i] + constant;
    for (const CorrectionTable &t : tables_) {
        const std::vector<TablePoint> &p = t.points();
        if (p.empty())
            continue;
        // Segment by segment over rising frequencies; anything else point by point.
        std::size_t i = 0;
        const std::size_t n = levels.size();
        for (; i < n && mhz[i] <= p.front().mhz; ++i)
            out[i] += p.front().value;
        for (std::size_t k = 0; k + 1 < p.size() && i < n; ++k) {
            const TablePoint &a = p[k];
            const TablePoint &b = p[k + 1];
            if (!(b.mhz > a.mhz))
                continue;
            const double slope = (b.value - a.value) / (b.mhz - a.mhz);
            for (; i < n && mhz[i] < b.mhz && mhz[i] >= a.mhz; ++i)
                out[i] += a.value + slope * (mhz[i] - a.mhz);
            if (i < n && mhz[i] < a.mhz)
                break;
        }
        for (; i < n; ++i)
            out[i] += t.valueAt(mhz[i]);
    }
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
