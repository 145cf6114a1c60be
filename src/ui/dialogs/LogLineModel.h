#pragma once

#include "core/LogLines.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

namespace QV {

// The newest lines of a log, one row each, in a ring of fixed capacity: appending past it drops the
// oldest rows first, so a full log costs the same per line as an empty one. A reading's text is
// spelled only for the rows a view asks for. Read-only.
class LogLineModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit LogLineModel(int capacity, QObject *parent = nullptr);

    int capacity() const { return capacity_; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QString line(int row) const { return entry(row).toString(); }
    const LogLines::Line &entry(int row) const { return ring_[static_cast<std::size_t>(slot(row))]; }
    // Appends the lines in one insertion, after one removal of the oldest rows that no longer fit;
    // returns how many rows were removed from the start.
    int append(const LogLines &lines);

private:
    int slot(int row) const { return (head_ + row) % capacity_; }

    int capacity_;
    std::vector<LogLines::Line> ring_;
    int head_ = 0;
    int count_ = 0;
};

} // namespace QV
