#pragma once

#include <QString>
#include <QStringDecoder>

#include <optional>

class QIODevice;

namespace QV {

// Reads text lines from a device a chunk at a time, ended by CR LF, LF or a lone CR. A byte-order mark
// at the start selects the encoding and is dropped; without one the text is UTF-8.
class TextLineReader {
public:
    explicit TextLineReader(QIODevice &device);

    // The next line without its ending, or nullopt at the end of the text or on a read error.
    std::optional<QString> readLine();

    bool readFailed() const { return readFailed_; }

private:
    bool fill();

    QIODevice &device_;
    QStringDecoder decoder_;
    QString buffer_;
    qsizetype start_ = 0;
    bool atEnd_ = false;
    bool readFailed_ = false;
};

} // namespace QV
