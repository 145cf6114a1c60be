#include "ui/dialogs/Logger.h"

#include "ui/dialogs/LogLineModel.h"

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

// Text split at CR LF, LF or CR, a row each.
void AppendRows(LogLines &rows, const QString &text)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        rows.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    rows.append(text.mid(start));
}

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
    logView->verticalHeader()->setDefaultSectionSize(logView->fontMetrics().height() + 2);
    logView->horizontalHeader()->resizeSection(0, 880);

    auto *copy = new QAction(logView);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &Logger::copySelection);
    logView->addAction(copy);

    // 880 x 545 at (15, 9) in a 907 x 566 client area, growing with the window.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 9, 907 - 15 - 880, 566 - 9 - 545);
    layout->addWidget(logView);

    grip_ = new QSizeGrip(this);
    grip_->resize(grip_->sizeHint());

    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, &Logger::flush);
}

void Logger::AddLog(const QString &t)
{
    AddLogs(QStringList{t});
}

void Logger::AddLogs(const QStringList &lines)
{
    AddLogs(LogLines(lines));
}

void Logger::AddLogs(const LogLines &lines)
{
    if (lines.isEmpty())
        return;
    // An answer logged in one piece holds its own line ends; a row shows one line, so it gets a row
    // for each, and the text reads as it came.
    for (const LogLines::Line &line : lines) {
        if (line.isReading())
            pending_.appendReading(static_cast<unsigned>(line.reading));
        else if (line.text.contains(QLatin1Char('\n')) || line.text.contains(QLatin1Char('\r')))
            AppendRows(pending_, line.text);
        else
            pending_.append(line.text);
    }
    // Only the newest lines can ever be shown, so a flood never piles up unseen; they are dropped
    // in bulk, not per batch, so waiting lines cost the same however full the wait is.
    if (pending_.size() > 2 * kMaxLines)
        pending_.removeFirst(pending_.size() - kMaxLines);
    if (!flushTimer_.isActive()) {
        const qint64 since = sinceFlush_.isValid() ? sinceFlush_.elapsed() : qint64{kFlushIntervalMs};
        flushTimer_.start(
            static_cast<int>(std::clamp<qint64>(kFlushIntervalMs - since, 0, kFlushIntervalMs)));
    }
}

QString Logger::text() const
{
    // What the view will hold once the waiting lines are in: the newest kMaxLines of both.
    const qsizetype waitingKept = std::min<qsizetype>(pending_.size(), kMaxLines);
    const qsizetype firstWaiting = pending_.size() - waitingKept;
    const qsizetype overflow = model_->rowCount() + waitingKept - kMaxLines;
    const int firstRow = static_cast<int>(std::clamp<qsizetype>(overflow, 0, model_->rowCount()));
    qsizetype size = 0;
    for (int row = firstRow; row < model_->rowCount(); ++row)
        size += model_->entry(row).length() + kLineEnd.size();
    for (qsizetype i = firstWaiting; i < pending_.size(); ++i)
        size += pending_.line(i).length() + kLineEnd.size();
    QString all;
    all.reserve(size);
    for (int row = firstRow; row < model_->rowCount(); ++row)
        all += model_->line(row) + kLineEnd;
    for (qsizetype i = firstWaiting; i < pending_.size(); ++i)
        all += pending_.at(i) + kLineEnd;
    return all;
}

void Logger::flush()
{
    flushTimer_.stop();
    sinceFlush_.start();
    if (pending_.isEmpty())
        return;
    QScrollBar *bar = logView->verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    // The line at the top follows its row as older rows drop out, so a reader scrolled up stays put.
    const QPersistentModelIndex top = atBottom ? QModelIndex() : logView->indexAt(QPoint(0, 0));
    const LogLines lines = std::exchange(pending_, {});
    model_->append(lines);
    qsizetype longest = 0;
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - kMaxLines); i < lines.size(); ++i)
        longest = std::max(longest, lines.line(i).length());
    // The font is fixed-pitch, so the widest line is the longest one, without shaping any.
    const int width =
        static_cast<int>(longest) * logView->fontMetrics().horizontalAdvance(QLatin1Char('M')) + 8;
    if (width > logView->horizontalHeader()->sectionSize(0))
        logView->horizontalHeader()->resizeSection(0, width);
    if (atBottom)
        logView->scrollToBottom();
    else if (top.isValid())
        logView->scrollTo(top, QAbstractItemView::PositionAtTop);
    else
        logView->scrollToTop();
}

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

void Logger::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    grip_->move(width() - grip_->width(), height() - grip_->height());
    grip_->raise();
}

} // namespace QV
