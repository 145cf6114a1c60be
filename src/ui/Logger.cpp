/*
 * Shows log lines in a single-column table and lets the user copy them. New lines wait in pending_
 * until a zero-delay timer calls flush(), which moves them to the model in one append and restores
 * the scroll position. Text requests read the model first and the waiting lines second, so they
 * see everything in order without forcing a flush.
 */
#include "ui/Logger.h"

#include "ui/LogLineModel.h"

#include <QAction>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace QV {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

Logger::Logger(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Logger"));
    setWindowTitle(QStringLiteral("Logger"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(907, 566);

    model_ = new LogLineModel(kMaxLines, this);
    logView = new QTableView(this);
    logView->setObjectName(QStringLiteral("logView"));
    logView->setModel(model_);
    // Rows of one fixed height in one column: appending or dropping rows never lays out the others.
    logView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    logView->verticalHeader()->hide();
    logView->horizontalHeader()->hide();
    logView->setShowGrid(false);
    logView->setWordWrap(false);
    logView->setSelectionBehavior(QAbstractItemView::SelectRows);
    logView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    logView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    logView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Must follow setFont(), as the row height is taken from that font's metrics.
    logView->verticalHeader()->setDefaultSectionSize(logView->fontMetrics().height() + 2);
    logView->horizontalHeader()->resizeSection(0, 880);

    auto *copy = new QAction(logView);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works only while the table itself has the focus.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &Logger::copySelection);
    logView->addAction(copy);

    // 880 x 545 at (15, 9) in a 907 x 566 client area, growing with the window.
    auto *layout = new QVBoxLayout(this);
    // The right and bottom margins both come to 12: 907 - 15 - 880 and 566 - 9 - 545.
    layout->setContentsMargins(15, 9, 907 - 15 - 880, 566 - 9 - 545);
    layout->addWidget(logView);

    grip_ = new QSizeGrip(this);
    grip_->resize(grip_->sizeHint());
}

void Logger::AddLog(const QString &t)
{
    AddLogs({t});
}

void Logger::AddLogs(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    // Trimming takes from the front: 150,000 waiting lines plus 100,000 new ones make 250,000, and
    // the first 50,000 go.
    pending_ += lines;
    // Only the newest lines can ever be shown, so a flood never piles up unseen.
    if (pending_.size() > kMaxLines)
        pending_.remove(0, pending_.size() - kMaxLines);
    // One timer serves all calls until the next flush, so a burst of lines costs a single append.
    if (!flushPosted_) {
        flushPosted_ = true;
        QTimer::singleShot(0, this, &Logger::flush);
    }
}

// Measures first and reserves the full size, so building a long log does not keep reallocating the
// string.
QString Logger::text() const
{
    qsizetype size = 0;
    for (int row = 0; row < model_->rowCount(); ++row)
        size += model_->line(row).size() + kLineEnd.size();
    for (const QString &line : pending_)
        size += line.size() + kLineEnd.size();
    QString all;
    all.reserve(size);
    for (int row = 0; row < model_->rowCount(); ++row)
        all += model_->line(row) + kLineEnd;
    for (const QString &line : pending_)
        all += line + kLineEnd;
    return all;
}

void Logger::flush()
{
    // Cleared before the empty check, so lines added later can post a new timer. After a direct
    // call the timer already posted still fires and returns below if nothing is waiting.
    flushPosted_ = false;
    if (pending_.isEmpty())
        return;
    QScrollBar *bar = logView->verticalScrollBar();
    // Must be read before the append, which changes the scroll bar's maximum.
    const bool atBottom = bar->value() == bar->maximum();
    // The line at the top follows its row as older rows drop out, so a reader scrolled up stays put.
    const QPersistentModelIndex top = atBottom ? QModelIndex() : logView->indexAt(QPoint(0, 0));
    const QStringList lines = std::exchange(pending_, {});
    model_->append(lines);
    qsizetype longest = 0;
    for (const QString &line : lines)
        longest = std::max(longest, line.size());
    // The font is fixed-pitch, so the widest line is the longest one, without shaping any.
    const int width =
        static_cast<int>(longest) * logView->fontMetrics().horizontalAdvance(QLatin1Char('M')) + 8;
    // The column only grows. With characters 8 pixels wide, 100 of them need 808 and fit in 880,
    // while 150 need 1208 and widen it.
    if (width > logView->horizontalHeader()->sectionSize(0))
        logView->horizontalHeader()->resizeSection(0, width);
    if (atBottom)
        logView->scrollToBottom();
    else if (top.isValid())
        logView->scrollTo(top, QAbstractItemView::PositionAtTop);
    else
        logView->scrollToTop();
}

// The selection model promises no row order, hence the sort. With one column each selected row
// gives one index. Line ends go between lines only, so three lines carry two.
QString Logger::selectedText() const
{
    QModelIndexList selected = logView->selectionModel()->selectedIndexes();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList lines;
    lines.reserve(selected.size());
    for (const QModelIndex &index : selected)
        lines << model_->line(index.row());
    return lines.join(kLineEnd);
}

void Logger::copySelection() const
{
    QGuiApplication::clipboard()->setText(selectedText());
}

// The grip is outside the layout, so it is moved to the bottom right corner by hand and raised
// above the table.
void Logger::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    grip_->move(width() - grip_->width(), height() - grip_->height());
    grip_->raise();
}

} // namespace QV
