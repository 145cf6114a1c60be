#include "ui/dialogs/LimitLineBox.h"

#include "analysis/LimitPresets.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace QV;

LimitLine userLine()
{
    LimitLine line;
    line.name = QStringLiteral("mask");
    line.unit = LevelUnit::dBm;
    line.points = {{50, -30}, {150, -20}};
    return line;
}

QString cell(const LimitLineBox &box, int row, int column)
{
    const QTableWidgetItem *item = box.pointTable->item(row, column);
    return item ? item->text() : QString();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

std::vector<double> frequencies(const LimitLine &line)
{
    std::vector<double> out;
    for (const TablePoint &p : line.points)
        out.push_back(p.mhz);
    return out;
}

// Add, delete and sort edit the current line's points; a line of fewer than two points says it
// cannot be tested.
TEST(LimitLineBox, AddDeleteAndSortEditTheCurrentLine)
{
    LimitLineBox box({userLine()}, LevelUnit::dBuV);
    ASSERT_EQ(box.currentLine(), 0);
    EXPECT_EQ(box.pointTable->rowCount(), 2);
    EXPECT_EQ(box.pointTable->horizontalHeaderItem(1)->text(), QStringLiteral("Level (dBm)"));
    EXPECT_EQ(box.note(), QString());

    box.addPoint(); // one step past the last, at its level
    ASSERT_EQ(box.lines()[0].points.size(), 3u);
    EXPECT_EQ(box.lines()[0].points[2], (TablePoint{250, -20}));
    box.pointTable->item(2, 0)->setText(QStringLiteral("10"));
    EXPECT_EQ(frequencies(box.lines()[0]), (std::vector<double>{50, 150, 10}));
    box.sortPoints();
    EXPECT_EQ(frequencies(box.lines()[0]), (std::vector<double>{10, 50, 150}));
    EXPECT_EQ(cell(box, 0, 0), QStringLiteral("10"));
    EXPECT_EQ(cell(box, 0, 1), QStringLiteral("-20"));

    // Deleting the selected rows, then the current one, down to none.
    box.pointTable->selectRow(0);
    box.pointTable->selectionModel()->select(box.pointTable->model()->index(2, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    box.deletePoints();
    EXPECT_EQ(frequencies(box.lines()[0]), (std::vector<double>{50}));
    EXPECT_EQ(box.note(), QStringLiteral("A line needs at least two points to be tested."));
    box.pointTable->clearSelection();
    box.pointTable->setCurrentCell(0, 1);
    box.deletePoints();
    EXPECT_TRUE(box.lines()[0].points.empty());
    EXPECT_EQ(box.note(), QStringLiteral("A line needs at least two points to be tested."));
    box.deletePoints(); // nothing left: no crash, nothing changes
    box.sortPoints();
    box.addPoint();
    EXPECT_EQ(box.lines()[0].points.size(), 1u);

    // A new line is the user's, in the shown unit.
    box.newLine();
    ASSERT_EQ(box.lines().size(), 2u);
    EXPECT_EQ(box.currentLine(), 1);
    EXPECT_EQ(box.lines()[1].unit, LevelUnit::dBuV);
    EXPECT_NE(box.lines()[1].color, box.lines()[0].color);
    box.removeLine();
    EXPECT_EQ(box.lines().size(), 1u);
    EXPECT_EQ(box.currentLine(), 0);
}

// A cell that is no number (or a negative frequency) is refused with the row and the reason, and
// shows the value held again.
TEST(LimitLineBox, EditingRefusesWhatIsNoNumber)
{
    struct Case {
        int row, column;
        const char *text;
        const char *message; // empty: taken
        const char *shown;
    };
    const Case cases[] = {
        {0, 0, "abc", "Row 1: \"abc\" is not a number; the MHz column takes a number.", "50"},
        {1, 1, "-20 dB", "Row 2: \"-20 dB\" is not a number; the level column takes a number.", "-20"},
        {0, 0, "-5", "Row 1: a frequency cannot be negative.", "50"},
        {1, 1, "", "Row 2: \"\" is not a number; the level column takes a number.", "-20"},
        {0, 0, " 30.5 ", "", "30.5"},
        {1, 1, "-1e1", "", "-10"},
    };
    LimitLineBox box({userLine()}, LevelUnit::dBm);
    for (const Case &c : cases) {
        box.pointTable->item(c.row, c.column)->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(box.message(), QString::fromLatin1(c.message)) << c.text;
        EXPECT_EQ(cell(box, c.row, c.column), QString::fromLatin1(c.shown)) << c.text;
    }
    EXPECT_EQ(box.lines()[0].points, (std::vector<TablePoint>{{30.5, -30}, {150, -10}}));
}

// A file with a bad line is refused with that line's number and adds nothing; what Export writes,
// Import reads back as the same line.
TEST(LimitLineBox, ImportRefusesABadLineByNumberAndReadsBackWhatExportWrote)
{
    QTemporaryDir dir;
    struct Bad {
        const char *bytes;
        const char *message;
    };
    const Bad bad[] = {
        {"MHz,dBuV\n30,40\n230,forty\n", "The limit line bad.csv was refused. Line 3: expected two numbers"},
        {"30,40\n\n# a comment\n230\n", "The limit line bad.csv was refused. Line 4: expected \"MHz,value\""},
        {"30,40\n-1,40\n", "The limit line bad.csv was refused. Line 2: the frequency is negative"},
        {"MHz,dBuV\n", "The limit line bad.csv was refused. It has no points."},
    };
    LimitLineBox box({userLine()}, LevelUnit::dBm);
    const QString badPath = dir.filePath(QStringLiteral("bad.csv"));
    for (const Bad &b : bad) {
        write(badPath, b.bytes);
        EXPECT_FALSE(box.importFile(badPath));
        EXPECT_EQ(box.message(), QString::fromLatin1(b.message));
        EXPECT_EQ(box.lines().size(), 1u);
    }
    EXPECT_FALSE(box.importFile(dir.filePath(QStringLiteral("absent.csv"))));
    EXPECT_EQ(box.message(), QStringLiteral("The limit line absent.csv was refused. It cannot be read."));

    // Round trip, with a preset's fractional frequencies and unit.
    box.addPreset(LimitPresets().front());
    const LimitLine exported = box.lines().back();
    const QString path = dir.filePath(QStringLiteral("round.csv"));
    ASSERT_TRUE(box.exportFile(path)) << box.message().toStdString();
    ASSERT_TRUE(box.importFile(path)) << box.message().toStdString();
    const LimitLine &imported = box.lines().back();
    EXPECT_EQ(imported.name, QStringLiteral("round"));
    EXPECT_EQ(imported.points, exported.points);
    EXPECT_EQ(imported.unit, exported.unit);
    EXPECT_EQ(box.message(), QString());
    EXPECT_EQ(box.currentLine(), static_cast<int>(box.lines().size()) - 1);
}

// A shipped preset is read-only and marked; its copy is the user's and can be edited.
TEST(LimitLineBox, APresetIsEditedThroughItsCopy)
{
    LimitLineBox box({}, LevelUnit::dBuV);
    EXPECT_EQ(box.currentLine(), -1);
    box.addPoint(); // no line: nothing to do
    const LimitLine &preset = LimitPresets().front();
    box.addPreset(preset);
    EXPECT_TRUE(box.lineList->item(0)->text().contains(QStringLiteral("(pre-compliance")));
    LimitLine unnamed = preset;
    unnamed.name = QStringLiteral("CISPR 32");
    box.addPreset(unnamed);
    EXPECT_TRUE(box.lineList->item(1)->text().endsWith(QStringLiteral("(pre-compliance only)")));
    box.removeLine();
    box.selectLine(0);
    EXPECT_FALSE(box.findChild<QPushButton *>(QStringLiteral("addPointButton"))->isEnabled());
    box.pointTable->item(0, 1)->setText(QStringLiteral("99"));
    box.addPoint();
    box.deletePoints();
    EXPECT_EQ(box.lines()[0], preset);

    box.copyLine();
    ASSERT_EQ(box.lines().size(), 2u);
    const LimitLine &copy = box.lines()[1];
    EXPECT_FALSE(copy.preCompliance);
    EXPECT_EQ(copy.name, preset.name + QStringLiteral(" (copy)"));
    EXPECT_TRUE(box.findChild<QPushButton *>(QStringLiteral("addPointButton"))->isEnabled());
    box.pointTable->item(0, 1)->setText(QStringLiteral("99"));
    EXPECT_EQ(box.lines()[1].points[0].value, 99);
    EXPECT_EQ(box.lines()[0], preset);
}

} // namespace
