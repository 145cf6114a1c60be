/*
 * Checks the table that lists a sweep's markers, from row data to text, clipboard and signal.
 * SweepRows builds four rows from a made-up sweep and one placed marker, and SetUp loads them into
 * a shown view before each test. The tests then read the cells, replace the rows, copy a selection
 * with Ctrl+C and double-click a row to get its frequency in Hz.
 */
#include "ui/controls/MarkerTable.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace QV {
namespace {

// Three peak markers and M1, as a sweep over 100 .. 109 MHz leaves them.
std::vector<MarkerRow> SweepRows()
{
    TraceStore store;
    store.Measurement.points.resize(10);
    for (std::size_t i = 0; i < 10; ++i) {
        store.Measurement.points[i].x = 100.0 + static_cast<double>(i);
        store.Measurement.points[i].y = -100.0;
    }
    // Each slot of ps holds the index of a peak's point. Index 0 is a real point, so -1 marks an
    // empty slot.
    store.ps.fill(-1);
    // Slot order sets the row order, so the rows run 102, 108, 105 MHz and not by frequency.
    const std::pair<int, double> peaks[] = {{2, -10.5}, {8, -20.0}, {5, -30.25}};
    for (std::size_t s = 0; s < std::size(peaks); ++s) {
        auto &p = store.Measurement.points[static_cast<std::size_t>(peaks[s].first)];
        p.y = peaks[s].second;
        p.markerStyle = MarkerStyle::Cross;
        store.ps[s] = peaks[s].first;
    }
    ManualMarkers manual;
    manual.place(1, 104.25);
    // The level is read from the store, so this comes after the points are filled. 104.25 MHz
    // takes the -100 dB of the nearest point, 104 MHz, and nothing of the -30.25 dB peak at 105
    // MHz.
    manual.updateLevels(store);
    return BuildMarkerRows(store, manual);
}

QString Cell(const MarkerTable &view, int row, int column)
{
    const QTableWidgetItem *item = view.table()->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

class MarkerTableView : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<MarkerTable>();
        view->setRows(SweepRows(), QLocale::c());
        view->resize(600, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Replaces the selection and picks the rows in the order given, which lets a test choose them
    // out of table order.
    void selectRows(std::initializer_list<int> rowNumbers)
    {
        QItemSelectionModel *selection = view->table()->selectionModel();
        selection->clearSelection();
        for (const int r : rowNumbers)
            selection->select(view->table()->model()->index(r, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::unique_ptr<MarkerTable> view;
};

TEST_F(MarkerTableView, ShowsTheRowsAsText)
{
    QTableWidget *table = view->table();
    EXPECT_EQ(table->accessibleName(), "Marker Table");
    EXPECT_EQ(view->windowTitle(), "Marker Table");
    ASSERT_EQ(table->rowCount(), 4);
    ASSERT_EQ(table->columnCount(), 7);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Frequency (MHz)");
    // Deltas are taken against the first row, whose own delta cells stay empty: 108 - 102 = 6 MHz
    // and -20 - (-10.5) = -9.5 dB. M1 gives 104.25 - 102 = 2.25 MHz.
    const QStringList expected[] = {
        {"1", "102.000000", "-10.50", "", "", "102.000000", "-10.50"},
        {"2", "108.000000", "-20.00", "6.000000", "-9.50", "108.000000", "-20.00"},
        {"3", "105.000000", "-30.25", "3.000000", "-19.75", "105.000000", "-30.25"},
        {"M1", "104.250000", "-100.00", "2.250000", "-89.50", "104.000000", "-100.00"},
    };
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(Cell(*view, r, c), expected[r][c]) << r << "," << c;
    }
    EXPECT_FALSE(table->item(0, 1)->flags() & Qt::ItemIsEditable);

    // The next sweep's rows replace these; a selected row that still exists stays selected.
    selectRows({1});
    std::vector<MarkerRow> fewer = SweepRows();
    // Rows 0 and 1 remain, so the selected row 1 still exists after the reload.
    fewer.resize(2);
    view->setRows(fewer, QLocale(QLocale::German));
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(Cell(*view, 1, 1), "108,000000");
    EXPECT_TRUE(table->selectionModel()->isRowSelected(1, {}));
    view->setRows({});
    EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(MarkerTableView, CtrlCCopiesTheSelectedRows)
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("untouched"));
    view->table()->setFocus();
    QTest::keyClick(view->table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "untouched"); // nothing selected, nothing copied

    // Row 3 is picked before row 0, yet the copy has the header first and then the rows in table
    // order.
    selectRows({3, 0});
    QTest::keyClick(view->table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "Marker\tFrequency (MHz)\tLevel (dB)\tDelta (MHz)\tDelta (dB)\tInterpolated "
                                 "(MHz)\tInterpolated (dB)\n"
                                 "1\t102.000000\t-10.50\t\t\t102.000000\t-10.50\n"
                                 "M1\t104.250000\t-100.00\t2.250000\t-89.50\t104.000000\t-100.00\n");
}

TEST_F(MarkerTableView, DoubleClickAsksForTheCenterAtThatMarker)
{
    QSignalSpy spy(view.get(), &MarkerTable::centerRequested);
    QTableWidget *table = view->table();
    for (const auto &[row, hz] : {std::pair{2, std::int64_t{105'000'000}}, {3, std::int64_t{104'250'000}}}) {
        // visualItemRect gives viewport coordinates, so the clicks go to the viewport and not to
        // the table itself.
        const QRect cell = table->visualItemRect(table->item(row, 2));
        // A real double-click: the first click's press, then the second press as a double-click.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        // One signal for the whole gesture: the single click must add none. takeFirst empties the
        // spy for the next row. M1 reports its placed 104.25 MHz, not the 104 MHz of its
        // interpolated column.
        ASSERT_EQ(spy.size(), 1) << row;
        EXPECT_EQ(spy.takeFirst().at(0).value<std::int64_t>(), hz);
    }
}

} // namespace
} // namespace QV
