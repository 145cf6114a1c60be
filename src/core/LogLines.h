#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace QV {

// Lines for the log window, in order. A fast scan logs every reading, millions a minute, and only
// the few on screen are ever read: a reading is kept as its raw value and spelled "<<x1234 " only
// when asked for, so logging it costs no string on the serial thread nor on the window's.
class LogLines {
public:
    // One line: either a text or a reading's raw value.
    struct Line {
        QString text;
        std::int32_t reading = -1; // the raw value, or -1 for a text line

        bool isReading() const { return reading >= 0; }
        QString toString() const { return isReading() ? ReadingText(static_cast<unsigned>(reading)) : text; }
        // Its length in characters, without spelling a reading.
        qsizetype length() const;
    };

    // "<<x" raw " ", as a reading shows in the log.
    static QString ReadingText(unsigned raw);

    LogLines() = default;
    explicit LogLines(const QStringList &texts);

    void append(const QString &text) { lines_.push_back(Line{text, -1}); }
    void appendReading(unsigned raw) { lines_.push_back(Line{QString(), static_cast<std::int32_t>(raw)}); }
    void append(const LogLines &more);
    // Drops the first n lines.
    void removeFirst(qsizetype n);
    void clear() { lines_.clear(); }

    qsizetype size() const { return static_cast<qsizetype>(lines_.size()); }
    bool isEmpty() const { return lines_.empty(); }
    const Line &line(qsizetype i) const { return lines_[static_cast<std::size_t>(i)]; }
    QString at(qsizetype i) const { return line(i).toString(); }
    // The first text line equal to text at or after from, or -1.
    qsizetype indexOfText(const QString &text, qsizetype from = 0) const;
    // Lines from .. end.
    LogLines mid(qsizetype from) const;
    QStringList toStringList() const;

    std::vector<Line>::const_iterator begin() const { return lines_.begin(); }
    std::vector<Line>::const_iterator end() const { return lines_.end(); }

    friend bool operator==(const LogLines &a, const LogLines &b)
    {
        return a.toStringList() == b.toStringList();
    }

private:
    std::vector<Line> lines_;
};

} // namespace QV

Q_DECLARE_METATYPE(QV::LogLines)
