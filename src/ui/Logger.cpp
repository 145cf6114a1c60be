#include "ui/Logger.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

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

    logBox = new QPlainTextEdit(this);
    logBox->setObjectName(QStringLiteral("logBox"));
    logBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    logBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // One block per line, so the editor itself drops the oldest lines past the limit.
    logBox->setMaximumBlockCount(kMaxLines + 1);

    // 880 x 545 at (15, 9) in a 907 x 566 client area, growing with the window.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 9, 907 - 15 - 880, 566 - 9 - 545);
    layout->addWidget(logBox);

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
    pending_ += lines;
    // Only the newest lines can ever be shown, so a flood never piles up unseen.
    if (pending_.size() > kMaxLines)
        pending_.remove(0, pending_.size() - kMaxLines);
    if (!flushPosted_) {
        flushPosted_ = true;
        QTimer::singleShot(0, this, &Logger::flush);
    }
}

QString Logger::text() const
{
    // The document keeps lines as blocks; CR LF is how they were appended.
    QString shown = logBox->toPlainText();
    shown.replace(QLatin1Char('\n'), kLineEnd);
    for (const QString &line : pending_)
        shown += line + kLineEnd;
    return shown;
}

void Logger::flush()
{
    flushPosted_ = false;
    if (pending_.isEmpty())
        return;
    QScrollBar *bar = logBox->verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    // A cursor of its own leaves the user's caret and selection where they are.
    QTextCursor cursor(logBox->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(pending_.join(kLineEnd) + kLineEnd);
    pending_.clear();
    if (atBottom)
        bar->setValue(bar->maximum());
}

void Logger::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    grip_->move(width() - grip_->width(), height() - grip_->height());
    grip_->raise();
}

} // namespace QV
