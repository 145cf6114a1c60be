/*
 * Shows marker rows as text in a docked table while keeping the rows themselves, table row r
 * standing for element r of the kept vector. An update replaces the vector and then rewrites the
 * cells. Double-clicks and copying use only the row number and read the kept data, not the cell
 * text, so sorting inside the widget would break the match.
 */
#include "ui/controls/MarkerTable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace QV {

MarkerTable::MarkerTable(QWidget *parent) : QDockWidget(QStringLiteral("Marker Table"), parent)
{
    setObjectName(QStringLiteral("markerTableDock"));
    table_ = new QTableWidget(0, kMarkerColumns, this);
    table_->setObjectName(QStringLiteral("markerTable"));
    table_->setAccessibleName(QStringLiteral("Marker Table"));
    table_->setHorizontalHeaderLabels(MarkerColumnTitles());
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole-row selection matters to selectionText, since selectedRows reports only rows selected
    // in every column.
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // This policy builds the context menu from the table's own actions, so adding copy_ to the
    // table serves both menu and shortcut.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    setWidget(table_);

    copy_ = new QAction(QStringLiteral("&Copy"), table_);
    copy_->setObjectName(QStringLiteral("markerTableCopy"));
    copy_->setShortcut(QKeySequence::Copy);
    // Limits Ctrl+C to when the table has the focus, leaving the key to other widgets elsewhere in
    // the window.
    copy_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    table_->addAction(copy_);
    connect(copy_, &QAction::triggered, this, &MarkerTable::copySelection);

    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && static_cast<std::size_t>(row) < rows_.size())
            emit centerRequested(rows_[static_cast<std::size_t>(row)].hz);
    });
}

void MarkerTable::setRows(std::vector<MarkerRow> rows, const QLocale &locale)
{
    rows_ = std::move(rows);
    const int count = static_cast<int>(rows_.size());
    // Items are reused, so a sweep's update keeps the selection and the scroll position.
    table_->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const auto cells = MarkerRowTexts(rows_[static_cast<std::size_t>(r)], locale);
        for (int c = 0; c < kMarkerColumns; ++c) {
            QTableWidgetItem *item = table_->item(r, c);
            // Only cells of newly added rows lack an item: growing from 2 rows to 3 creates items
            // for row 2 alone.
            if (!item) {
                item = new QTableWidgetItem;
                item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                // Numbers line up on their decimal point; the marker's name does not need to.
                if (c > 0)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The table takes ownership of the item and deletes it when its row goes.
                table_->setItem(r, c, item);
            }
            item->setText(cells[static_cast<std::size_t>(c)]);
        }
    }
}

QString MarkerTable::selectionText() const
{
    std::vector<int> selected;
    for (const QModelIndex &index : table_->selectionModel()->selectedRows())
        selected.push_back(index.row());
    // The selection model may list rows in the order they were picked: clicking row 4, then
    // Ctrl-clicking row 1 can give 4, 1, which becomes 1, 4.
    std::sort(selected.begin(), selected.end());
    return MarkerCopyText(rows_, selected);
}

void MarkerTable::copySelection()
{
    // Without this check, an empty selection would overwrite what the clipboard holds.
    if (!table_->selectionModel()->hasSelection())
        return;
    QApplication::clipboard()->setText(selectionText());
}

} // namespace QV
