/*
 * Shows a job's progress on one terminal line that is rewritten in place and finally erased.
 * step() counts and redraws, finish() clears; when the stream is no terminal, nothing is written.
 */
#include "tools/ProgressLine.h"

#include <QLocale>

#include <unistd.h>

namespace QV {

namespace {
// Jobs shorter than this never show a line.
constexpr qint64 quietMs = 1000;
constexpr qint64 redrawMs = 200;
} // namespace

ProgressLine::ProgressLine(QString job, std::int64_t total, std::FILE *stream)
    : job_(std::move(job)), total_(total), stream_(stream), terminal_(isatty(fileno(stream)) != 0)
{
    clock_.start();
}

ProgressLine::~ProgressLine()
{
    finish();
}

// The argument is the number of sweeps finished since the last call, not the running total.
void ProgressLine::step(std::int64_t done)
{
    done_ += done;
    // Counting the clock every row would cost more than short rows do.
    if (!terminal_ || (done_ & 63) != 0)
        return;
    const qint64 now = clock_.elapsed();
    if (now < quietMs || now - lastMs_ < redrawMs)
        return;
    lastMs_ = now;
    const QLocale c = QLocale(QLocale::English);
    const int percent = total_ > 0 ? static_cast<int>(done_ * 100 / total_) : 0;
    // The carriage return goes back to the line's start and the closing escape sequence erases
    // leftovers of a longer text.
    const QString line =
        QStringLiteral("\r%1: %2% (%3 of %4 sweeps)\x1b[K")
            .arg(job_)
            .arg(percent)
            .arg(c.toString(static_cast<qlonglong>(done_)), c.toString(static_cast<qlonglong>(total_)));
    std::fputs(line.toLocal8Bit().constData(), stream_);
    std::fflush(stream_);
    shown_ = true;
}

void ProgressLine::finish()
{
    // Clearing only what was shown lets the destructor repeat an explicit finish() without output.
    if (shown_) {
        std::fputs("\r\x1b[K", stream_);
        std::fflush(stream_);
        shown_ = false;
    }
}

} // namespace QV
