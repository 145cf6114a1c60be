#pragma once

#include "analysis/MarkerRows.h"

#include <QDockWidget>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <vector>

class QAction;
class QTableWidget;

namespace QV {

// View/"Marker Table": the rows of BuildMarkerRows as a read-only table in a dock. Rows can be
// selected and copied (Ctrl+C or the context menu) as MarkerCopyText; a double-click on a row asks
// for the center at that marker. The table's accessible name is "Marker Table".
class MarkerTable : public QDockWidget {
    Q_OBJECT

public:
    explicit MarkerTable(QWidget *parent = nullptr);

    // Shows `rows`, the numbers in `locale`; selected rows stay selected while they exist.
    void setRows(std::vector<MarkerRow> rows, const QLocale &locale = QLocale());
    const std::vector<MarkerRow> &rows() const { return rows_; }

    // The copy text of the selected rows, top to bottom.
    QString selectionText() const;
    // Puts selectionText() on the clipboard; nothing happens without a selection.
    void copySelection();

    QTableWidget *table() const { return table_; }

signals:
    // A row was double-clicked: its marker's frequency, in whole Hz.
    void centerRequested(std::int64_t hz);

private:
    QTableWidget *table_ = nullptr;
    QAction *copy_ = nullptr;
    std::vector<MarkerRow> rows_;
};

} // namespace QV
