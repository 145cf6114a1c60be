#pragma once

#include <QString>
#include <QStringDecoder>

#include <optional>

class QIODevice;

namespace QV {

// Reads text lines from a device a chunk at a time, ended by CR LF, LF or a lone CR. A byte-order mark
// at the start selects the encoding and is dropped; without one the text is UTF-8.
// A line longer than maxLineLength characters ends the reading, so memory stays at about two chunks
// whatever the file holds.
class TextLineReader {
public:
    static constexpr qsizetype maxLineLength = 64 * 1024;

    explicit TextLineReader(QIODevice &device);

    // The next line without its ending, or nullopt at the end of the text, on a read error or at a
    // line that is too long.
    std::optional<QString> readLine();

    bool readFailed() const { return readFailed_; }
    bool lineTooLong() const { return lineTooLong_; }
    // Lines returned so far; after a refusal the refused line is this plus one.
    int linesRead() const { return linesRead_; }

private:
    bool fill();

    QIODevice &device_;
    QStringDecoder decoder_;
    QString buffer_;
    qsizetype start_ = 0;
    bool atEnd_ = false;
    bool readFailed_ = false;
    bool lineTooLong_ = false;
    int linesRead_ = 0;
};

} // namespace QV
