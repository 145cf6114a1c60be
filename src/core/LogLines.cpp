/*
 * Keeps text lines and raw readings in one vector, so their order is preserved, and builds a
 * reading's text only on request. Removing and copying clamp their positions to the lines held, so
 * a count past the end takes everything or yields nothing.
 */
#include "core/LogLines.h"

#include <algorithm>

namespace QV {

qsizetype LogLines::Line::length() const
{
    if (!isReading())
        return text.size();
    // Must match ReadingText: 1234 counts four digits and gives 8, the length of "<<x1234 ". Zero
    // counts as one digit.
    qsizetype digits = 1;
    for (auto v = static_cast<unsigned>(reading); v >= 10; v /= 10)
        ++digits;
    return digits + 4; // "<<x" and the space after
}

QString LogLines::ReadingText(unsigned raw)
{
    return QStringLiteral("<<x%1 ").arg(raw);
}

LogLines::LogLines(const QStringList &texts)
{
    lines_.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString &t : texts)
        append(t);
}

void LogLines::append(const LogLines &more)
{
    lines_.insert(lines_.end(), more.lines_.begin(), more.lines_.end());
}

void LogLines::removeFirst(qsizetype n)
{
    const auto count = static_cast<std::size_t>(std::clamp<qsizetype>(n, 0, size()));
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(count));
}

qsizetype LogLines::indexOfText(const QString &text, qsizetype from) const
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < size(); ++i) {
        // Readings are passed over, so searching for "<<x5 " finds only a line stored as text.
        if (!line(i).isReading() && line(i).text == text)
            return i;
    }
    return -1;
}

LogLines LogLines::mid(qsizetype from) const
{
    LogLines out;
    const auto first = static_cast<std::size_t>(std::clamp<qsizetype>(from, 0, size()));
    out.lines_.assign(lines_.begin() + static_cast<std::ptrdiff_t>(first), lines_.end());
    return out;
}

QStringList LogLines::toStringList() const
{
    QStringList out;
    out.reserve(size());
    for (const Line &l : lines_)
        out.append(l.toString());
    return out;
}

} // namespace QV
