/*
 * A list model of log lines that keeps the newest ones, up to capacity_, in a ring. append() first
 * drops the oldest rows to make room and then adds the new ones. It returns how many rows were
 * dropped, so a caller can shift row numbers it remembers.
 */
#include "ui/dialogs/LogLineModel.h"

#include <algorithm>

namespace QV {

LogLineModel::LogLineModel(int capacity, QObject *parent)
    : QAbstractListModel(parent), capacity_(std::max(1, capacity))
{
}

int LogLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count_;
}

QVariant LogLineModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return line(index.row());
}

int LogLineModel::append(const LogLines &lines)
{
    // Lines that would be dropped at once are never inserted.
    const int skipped = static_cast<int>(std::max<qsizetype>(0, lines.size() - capacity_));
    const int added = static_cast<int>(lines.size()) - skipped;
    if (added == 0)
        return 0;
    if (ring_.empty())
        ring_.resize(static_cast<std::size_t>(capacity_));

    // With capacity 5, 4 rows held and 3 to add, 4 + 3 - 5 = 2 rows go, and the new lines become
    // rows 2 to 4.
    const int removed = std::max(0, count_ + added - capacity_);
    if (removed > 0) {
        beginRemoveRows({}, 0, removed - 1);
        for (int row = 0; row < removed; ++row)
            ring_[static_cast<std::size_t>(slot(row))] = LogLines::Line{};
        head_ = slot(removed);
        count_ -= removed;
        endRemoveRows();
    }
    beginInsertRows({}, count_, count_ + added - 1);
    for (int i = 0; i < added; ++i)
        ring_[static_cast<std::size_t>(slot(count_ + i))] = lines.line(skipped + i);
    count_ += added;
    endInsertRows();
    return removed;
}

} // namespace QV
