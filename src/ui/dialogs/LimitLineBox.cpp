/*
 * Edits the box's own set of limit lines. lines_ holds the data and current_ the index of the line
 * in hand, -1 for none. A user's change goes through a handler into lines_, while showLines(),
 * showCurrent() and showPoints() carry the data back to the list, the fields and the table. They
 * set showing_ while they fill widgets, so that handlers do not take the program's own changes for
 * the user's. editable() gives no line for a preset, which can still be switched on and off,
 * copied, exported and removed.
 */
#include "ui/dialogs/LimitLineBox.h"

#include "analysis/LimitPresets.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace QV {
namespace {

// 1048576 bytes. A file of just this size is still read; one byte more is refused before its
// content is loaded.
constexpr qint64 kMaxFileBytes = 1 << 20;
// New lines take these in turn, so two lines of the user's are told apart on the chart.
constexpr std::array<const char *, 6> kColors = {"#e0a000", "#2080e0", "#c040c0",
                                                 "#20a060", "#e06020", "#8080ff"};

enum Column { MhzColumn, LevelColumn };

// The user's own decimal separator, or a point as the CSV files have it.
std::optional<double> cellNumber(const QString &text)
{
    bool ok = false;
    // The user's locale goes first, so text that both can read has the locale's meaning. With a
    // decimal comma, "100,5" gives 100.5 at this first try; the second try serves text the locale
    // turns down.
    double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        v = QLocale::c().toDouble(text.trimmed(), &ok);
    // Qt also reads "inf" and "nan" as numbers, and neither can be a point's frequency or level.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString cellText(double v)
{
    // Written in the locale cellNumber() tries first, so a shown value can be typed back. Up to 12
    // significant digits without padding zeros: 230.0 shows as 230.
    return QLocale().toString(v, 'g', 12);
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons inside a dialog are auto default, and Enter could then press one of these
    // instead of OK.
    b->setAutoDefault(false);
    return b;
}

} // namespace

LimitLineBox::LimitLineBox(std::vector<LimitLine> lines, LevelUnit shownUnit, QWidget *parent)
    : QDialog(parent), lines_(std::move(lines)), shownUnit_(shownUnit)
{
    setWindowTitle(QStringLiteral("Limit Lines"));
    setObjectName(QStringLiteral("limitLineBox"));
    // The chooser used unless setFileChooser() replaces it. Both file dialogs give an empty string
    // on cancel, and the Import and Export handlers then do nothing.
    chooseFile_ = [this](bool save, const QString &suggested) {
        const QString filter = QStringLiteral("MHz,level tables (*.csv);;All files (*)");
        return save ? QFileDialog::getSaveFileName(this, QStringLiteral("Export Limit Line"), suggested,
                                                   filter)
                    : QFileDialog::getOpenFileName(this, QStringLiteral("Import Limit Line"), suggested,
                                                   filter);
    };

    lineList = new QListWidget(this);
    lineList->setObjectName(QStringLiteral("limitLineList"));
    lineList->setMinimumWidth(230);
    newButton_ = button(QStringLiteral("&New"), "newLimitButton", this);
    presetButton_ = new QToolButton(this);
    presetButton_->setObjectName(QStringLiteral("addPresetButton"));
    presetButton_->setText(QStringLiteral("&Preset"));
    presetButton_->setToolTip(QStringLiteral("Add a shipped EN 55032 / CISPR 32 line (pre-compliance only)"));
    presetButton_->setPopupMode(QToolButton::InstantPopup);
    auto *presets = new QMenu(presetButton_);
    // Each menu entry keeps its own copy of the preset, as its lambda runs long after this loop's
    // reference is gone.
    for (const LimitLine &preset : LimitPresets())
        presets->addAction(preset.name, this, [this, preset] { addPreset(preset); });
    presetButton_->setMenu(presets);
    copyButton_ = button(QStringLiteral("&Copy"), "copyLimitButton", this);
    copyButton_->setToolTip(QStringLiteral("Copy the line to a line of your own that you can edit"));
    removeButton_ = button(QStringLiteral("&Remove"), "removeLimitButton", this);
    auto *lineButtons = new QHBoxLayout;
    lineButtons->addWidget(newButton_);
    lineButtons->addWidget(presetButton_);
    lineButtons->addWidget(copyButton_);
    lineButtons->addWidget(removeButton_);
    auto *left = new QVBoxLayout;
    left->addWidget(lineList, 1);
    left->addLayout(lineButtons);

    nameBox_ = new QLineEdit(this);
    nameBox_->setObjectName(QStringLiteral("limitNameBox"));
    typeBox_ = new QComboBox(this);
    typeBox_->setObjectName(QStringLiteral("limitTypeBox"));
    typeBox_->addItems({QStringLiteral("Upper"), QStringLiteral("Lower")});
    enabledBox_ = new QCheckBox(QStringLiteral("Test at every sweep end"), this);
    enabledBox_->setObjectName(QStringLiteral("limitEnabledBox"));
    colorButton_ = button(QStringLiteral("Colour..."), "limitColorButton", this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), nameBox_);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(typeBox_);
    typeRow->addWidget(colorButton_);
    typeRow->addStretch();
    form->addRow(QStringLiteral("Limit:"), typeRow);
    form->addRow(enabledBox_);
    presetNote_ =
        new QLabel(QStringLiteral("Pre-compliance only: a shipped preset. Copy it to edit it."), this);
    presetNote_->setObjectName(QStringLiteral("limitPresetNote"));
    presetNote_->setWordWrap(true);

    pointTable = new QTableWidget(0, 2, this);
    pointTable->setObjectName(QStringLiteral("limitPointTable"));
    pointTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    pointTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pointTable->setMinimumSize(260, 220);
    addPointButton_ = button(QStringLiteral("&Add Point"), "addPointButton", this);
    deletePointButton_ = button(QStringLiteral("&Delete Point"), "deletePointButton", this);
    sortButton_ = button(QStringLiteral("&Sort"), "sortPointsButton", this);
    sortButton_->setToolTip(QStringLiteral("Order the points by frequency"));
    importButton_ = button(QStringLiteral("&Import..."), "importLimitButton", this);
    importButton_->setToolTip(QStringLiteral("Read a \"MHz,level\" CSV file as a new line"));
    exportButton_ = button(QStringLiteral("&Export..."), "exportLimitButton", this);
    exportButton_->setToolTip(QStringLiteral("Write the line as a \"MHz,level\" CSV file"));
    auto *pointButtons = new QHBoxLayout;
    for (QPushButton *b : {addPointButton_, deletePointButton_, sortButton_, importButton_, exportButton_})
        pointButtons->addWidget(b);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("limitNoteLabel"));
    note_->setWordWrap(true);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("limitMessageLabel"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #c00000"));

    auto *right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(presetNote_);
    right->addWidget(pointTable, 1);
    right->addLayout(pointButtons);
    right->addWidget(note_);
    right->addWidget(message_);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(columns, 1);
    outer->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(newButton_, &QPushButton::clicked, this, &LimitLineBox::newLine);
    connect(copyButton_, &QPushButton::clicked, this, &LimitLineBox::copyLine);
    connect(removeButton_, &QPushButton::clicked, this, &LimitLineBox::removeLine);
    connect(addPointButton_, &QPushButton::clicked, this, &LimitLineBox::addPoint);
    connect(deletePointButton_, &QPushButton::clicked, this, &LimitLineBox::deletePoints);
    connect(sortButton_, &QPushButton::clicked, this, &LimitLineBox::sortPoints);
    connect(importButton_, &QPushButton::clicked, this, [this] {
        if (const QString path = chooseFile_(false, {}); !path.isEmpty())
            importFile(path);
    });
    connect(exportButton_, &QPushButton::clicked, this, [this] {
        if (current_ < 0)
            return;
        const QString suggested = lines_[static_cast<std::size_t>(current_)].name + QStringLiteral(".csv");
        if (const QString path = chooseFile_(true, suggested); !path.isEmpty())
            exportFile(path);
    });
    connect(lineList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!showing_)
            selectLine(row);
    });
    connect(lineList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // The ticked row need not be the current one, so the index comes from the item and not
        // from current_.
        const int k = lineList->row(item);
        if (showing_ || k < 0 || k >= static_cast<int>(lines_.size()))
            return;
        lines_[static_cast<std::size_t>(k)].enabled = item->checkState() == Qt::Checked;
        // The list itself is not refilled: showLines() would clear it and delete the item whose
        // change is being reported here.
        showCurrent();
    });
    // Not through editable(), as a preset may be switched on and off too. setChecked() in
    // showCurrent() can also fire this signal, hence the test of showing_.
    connect(enabledBox_, &QCheckBox::toggled, this, [this](bool on) {
        if (showing_ || current_ < 0)
            return;
        lines_[static_cast<std::size_t>(current_)].enabled = on;
        showLines();
    });
    // textEdited comes from typing and not from setText(), so showCurrent() can fill the box
    // without a test of showing_ here.
    connect(nameBox_, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (LimitLine *line = editable()) {
            line->name = text;
            showLines();
        }
    });
    connect(typeBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (LimitLine *line = showing_ ? nullptr : editable())
            line->type = index == 1 ? LimitType::Lower : LimitType::Upper;
    });
    connect(colorButton_, &QPushButton::clicked, this, [this] {
        LimitLine *line = editable();
        if (!line)
            return;
        const QColor picked =
            QColorDialog::getColor(QColor(line->color), this, QStringLiteral("Line Colour"));
        // A cancelled colour dialog gives an invalid colour, and the line then keeps the one it
        // has.
        if (picked.isValid()) {
            line->color = picked.name();
            showLines();
        }
    });
    connect(pointTable, &QTableWidget::itemChanged, this, &LimitLineBox::pointEdited);

    showLines();
    selectLine(lines_.empty() ? -1 : 0);
    resize(680, 420);
}

void LimitLineBox::selectLine(int k)
{
    // An index outside lines_ becomes -1, so the other methods need only test current_ against 0
    // before they use it. With 3 lines, 2 stays 2 and 3 becomes -1.
    current_ = k >= 0 && k < static_cast<int>(lines_.size()) ? k : -1;
    message_->clear();
    showLines();
    showCurrent();
}

// The current line if it may be changed, else null: nothing is selected, or it is a preset. The
// pointer goes into lines_, so use it at once and not after a line was added or removed.
LimitLine *LimitLineBox::editable()
{
    if (current_ < 0)
        return nullptr;
    LimitLine &line = lines_[static_cast<std::size_t>(current_)];
    return line.preCompliance ? nullptr : &line;
}

QString LimitLineBox::nextColor() const
{
    // Called before the new line is added: with 0 lines held it gives the first colour, with 7 the
    // second, as 7 % 6 = 1. Presets count too, and after a removal a colour can come up twice.
    return QString::fromLatin1(kColors[lines_.size() % kColors.size()]);
}

void LimitLineBox::newLine()
{
    LimitLine line;
    line.name = QStringLiteral("Limit %1").arg(lines_.size() + 1);
    line.unit = shownUnit_;
    line.color = nextColor();
    lines_.push_back(line);
    selectLine(static_cast<int>(lines_.size()) - 1);
}

void LimitLineBox::addPreset(const LimitLine &preset)
{
    lines_.push_back(preset);
    selectLine(static_cast<int>(lines_.size()) - 1);
}

void LimitLineBox::copyLine()
{
    if (current_ < 0)
        return;
    LimitLine copy = lines_[static_cast<std::size_t>(current_)];
    copy.name += QStringLiteral(" (copy)");
    // The user's own line from here on: theirs to edit, and no longer the shipped table.
    copy.preCompliance = false;
    copy.color = nextColor();
    lines_.push_back(copy);
    selectLine(static_cast<int>(lines_.size()) - 1);
}

void LimitLineBox::removeLine()
{
    if (current_ < 0)
        return;
    lines_.erase(lines_.begin() + current_);
    // The line after the removed one moves into its place and is selected. Of 3 lines, removing
    // index 2 gives min(2, 1) = 1, the new last line; removing the only line gives min(0, -1) =
    // -1, so nothing is selected.
    selectLine(std::min(current_, static_cast<int>(lines_.size()) - 1));
}

void LimitLineBox::addPoint()
{
    LimitLine *line = editable();
    if (!line)
        return;
    // One step past the last point at its level: a line is usually drawn left to right.
    TablePoint p{100.0, 0.0};
    // Points at 30 and 230 MHz give a step of 200 and a new point at 430. After a single point, or
    // when the last step is zero or runs backwards, the new point lies 1 MHz on. An empty line
    // starts at 100 MHz and level 0.
    if (const std::size_t n = line->points.size(); n > 0) {
        const double step = n > 1 ? line->points[n - 1].mhz - line->points[n - 2].mhz : 0.0;
        p = {line->points.back().mhz + (step > 0 ? step : 1.0), line->points.back().value};
    }
    line->points.push_back(p);
    message_->clear();
    showPoints();
    pointTable->setCurrentCell(pointTable->rowCount() - 1, MhzColumn);
}

void LimitLineBox::deletePoints()
{
    LimitLine *line = editable();
    if (!line)
        return;
    std::vector<int> rows;
    for (const QModelIndex &index : pointTable->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty() && pointTable->currentRow() >= 0)
        rows.push_back(pointTable->currentRow());
    // Sorting through the reverse iterators puts the highest row first. Of rows 1 and 3, 3 is
    // erased first and 1 still names the same point; the other way round, 3 would by then name the
    // point after it.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows) {
        if (row >= 0 && row < static_cast<int>(line->points.size()))
            line->points.erase(line->points.begin() + row);
    }
    message_->clear();
    showPoints();
}

void LimitLineBox::sortPoints()
{
    if (LimitLine *line = editable()) {
        line->sortPoints();
        message_->clear();
        // Table rows are matched to points by index, so once the points have moved the table must
        // be filled again before the next edit.
        showPoints();
    }
}

// Works without a box, and why may be null, in which case the reason is lost. On success why is
// left as it was. The name handed on is the file's without its last suffix: "site.b.csv" gives
// "site.b".
std::optional<LimitLine> LimitLineBox::readFile(const QString &path, LevelUnit unit, QString *why)
{
    const QFileInfo info(path);
    QFile file(path);
    QString error;
    std::optional<LimitLine> line;
    // A folder or a missing file fails isFile() and is not opened. The size is asked before
    // readAll(), so a huge file is not pulled into memory.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        error = QStringLiteral("It cannot be read.");
    else if (file.size() > kMaxFileBytes)
        error = QStringLiteral("The file is too large.");
    else
        line = LimitLineFromCsv(info.completeBaseName(), QString::fromUtf8(file.readAll()), unit, &error);
    if (!line && why)
        *why = QStringLiteral("The limit line %1 was refused. %2").arg(info.fileName(), error);
    return line;
}

bool LimitLineBox::importFile(const QString &path)
{
    QString why;
    std::optional<LimitLine> line = readFile(path, shownUnit_, &why);
    if (!line) {
        refuse(why);
        return false;
    }
    // Nothing but the message has changed before this point, so a refused file leaves the lines
    // and the selection as they were.
    line->color = nextColor();
    lines_.push_back(std::move(*line));
    selectLine(static_cast<int>(lines_.size()) - 1);
    return true;
}

bool LimitLineBox::exportFile(const QString &path)
{
    if (current_ < 0)
        return false;
    QSaveFile file(path);
    const QByteArray bytes = LimitLineToCsv(lines_[static_cast<std::size_t>(current_)]).toUtf8();
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves an existing file as it was. The steps stop at the first failure, and a short write
    // counts as one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        refuse(QStringLiteral("Cannot write %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
        return false;
    }
    message_->clear();
    return true;
}

void LimitLineBox::refuse(const QString &why)
{
    message_->setText(why);
}

QString LimitLineBox::message() const
{
    return message_->text();
}

QString LimitLineBox::note() const
{
    return note_->text();
}

void LimitLineBox::showLines()
{
    showing_ = true;
    // Clearing and refilling would report row and item changes; the blocker keeps the list quiet
    // until this method returns.
    const QSignalBlocker blocker(lineList);
    lineList->clear();
    for (const LimitLine &line : lines_) {
        QString text = line.name.isEmpty() ? QStringLiteral("(no name)") : line.name;
        text += line.type == LimitType::Upper ? QStringLiteral(", upper") : QStringLiteral(", lower");
        // The shipped names say so already.
        if (line.preCompliance && !line.name.contains(QStringLiteral("pre-compliance")))
            text += QStringLiteral(" (pre-compliance only)");
        // Naming the list as parent appends the item and hands over its ownership; clear() deletes
        // it at the next refill.
        auto *item = new QListWidgetItem(text, lineList);
        item->setToolTip(text);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(line.enabled ? Qt::Checked : Qt::Unchecked);
        item->setForeground(QColor(line.color));
    }
    lineList->setCurrentRow(current_);
    showing_ = false;
}

void LimitLineBox::showCurrent()
{
    showing_ = true;
    const bool any = current_ >= 0;
    const LimitLine *line = any ? &lines_[static_cast<std::size_t>(current_)] : nullptr;
    const bool canEdit = line && !line->preCompliance;
    nameBox_->setText(line ? line->name : QString());
    typeBox_->setCurrentIndex(line && line->type == LimitType::Lower ? 1 : 0);
    enabledBox_->setChecked(line && line->enabled);
    for (QWidget *w : std::initializer_list<QWidget *>{nameBox_, typeBox_, colorButton_, addPointButton_,
                                                       deletePointButton_, sortButton_})
        w->setEnabled(canEdit);
    // A preset locks the fields above, but testing, copying, removing and exporting need only a
    // selected line.
    enabledBox_->setEnabled(any);
    copyButton_->setEnabled(any);
    removeButton_->setEnabled(any);
    exportButton_->setEnabled(any);
    presetNote_->setVisible(line && line->preCompliance);
    pointTable->setEditTriggers(canEdit
                                    ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
    // Cleared before showPoints(), which sets and clears the flag itself. The flag does not count,
    // so a call in the middle would end the guard early.
    showing_ = false;
    showPoints();
}

void LimitLineBox::showPoints()
{
    showing_ = true;
    const LimitLine *line = current_ >= 0 ? &lines_[static_cast<std::size_t>(current_)] : nullptr;
    // With no line selected the header falls back on the unit a new line would get.
    const QString unit = Label(line ? line->unit : shownUnit_);
    pointTable->setHorizontalHeaderLabels({QStringLiteral("MHz"), QStringLiteral("Level (%1)").arg(unit)});
    const int rows = line ? static_cast<int>(line->points.size()) : 0;
    // Surplus rows of the line shown before are dropped here, and setItem() below replaces and
    // deletes the old items in the rows that stay.
    pointTable->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const TablePoint &p = line->points[static_cast<std::size_t>(r)];
        pointTable->setItem(r, MhzColumn, new QTableWidgetItem(cellText(p.mhz)));
        pointTable->setItem(r, LevelColumn, new QTableWidgetItem(cellText(p.value)));
        for (int c : {MhzColumn, LevelColumn})
            pointTable->item(r, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    note_->setText(line && line->points.size() < kMinLimitPoints
                       ? QStringLiteral("A line needs at least two points to be tested.")
                       : QString());
    showing_ = false;
}

void LimitLineBox::pointEdited(QTableWidgetItem *item)
{
    // setItem() and setTextAlignment() in showPoints() lead here as well, and showing_ turns those
    // calls away.
    if (showing_ || current_ < 0)
        return;
    LimitLine &held = lines_[static_cast<std::size_t>(current_)];
    if (item->row() >= static_cast<int>(held.points.size()))
        return;
    TablePoint &p = held.points[static_cast<std::size_t>(item->row())];
    // Only a frequency has its sign checked: -5 is refused in the MHz column and taken in the
    // level column, while 0 is accepted in both.
    const bool frequency = item->column() == MhzColumn;
    if (!held.preCompliance) {
        const std::optional<double> v = cellNumber(item->text());
        const QString row = QStringLiteral("Row %1: ").arg(item->row() + 1);
        if (!v) {
            refuse(row + QStringLiteral("\"%1\" is not a number; the %2 column takes a number.")
                             .arg(item->text().trimmed(),
                                  frequency ? QStringLiteral("MHz") : QStringLiteral("level")));
        } else if (frequency && *v < 0) {
            refuse(row + QStringLiteral("a frequency cannot be negative."));
        } else {
            (frequency ? p.mhz : p.value) = *v;
            message_->clear();
        }
    }
    // The cell shows the value held: the old one when refused, and always a preset's own.
    showing_ = true;
    // setText() can fire itemChanged again; with showing_ set that inner call returns at once
    // instead of judging the text a second time.
    item->setText(cellText(frequency ? p.mhz : p.value));
    showing_ = false;
}

} // namespace QV
