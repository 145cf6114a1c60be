#include "storage/TextLineReader.h"

#include <QIODevice>

namespace QV {

namespace {

constexpr qint64 chunkSize = 64 * 1024;

QStringDecoder DecoderFor(QIODevice &device)
{
    const auto encoding = QStringConverter::encodingForData(device.peek(4));
    return QStringDecoder(encoding.value_or(QStringConverter::Utf8));
}

} // namespace

TextLineReader::TextLineReader(QIODevice &device) : device_(device), decoder_(DecoderFor(device)) {}

bool TextLineReader::fill()
{
    if (atEnd_)
        return false;
    const QByteArray chunk = device_.read(chunkSize);
    if (chunk.isEmpty()) {
        atEnd_ = true;
        readFailed_ = !device_.atEnd() && !device_.isSequential();
        buffer_.append(decoder_.decode(QByteArrayView{})); // flushes a cut multi-byte sequence
        return false;
    }
    buffer_.remove(0, start_);
    start_ = 0;
    buffer_.append(decoder_.decode(chunk));
    return true;
}

std::optional<QString> TextLineReader::readLine()
{
    if (lineTooLong_)
        return std::nullopt;
    qsizetype scanned = start_;
    const auto refuse = [this] {
        lineTooLong_ = true;
        return std::nullopt;
    };
    for (;;) {
        for (qsizetype i = scanned; i < buffer_.size(); ++i) {
            const QChar c = buffer_.at(i);
            if (c != u'\n' && c != u'\r')
                continue;
            // A CR at the end of the buffer may be the first half of CR LF: look at the next chunk.
            if (c == u'\r' && i + 1 == buffer_.size() && !atEnd_)
                break;
            if (i - start_ > maxLineLength)
                return refuse();
            QString line = buffer_.mid(start_, i - start_);
            ++linesRead_;
            qsizetype next = i + 1;
            if (c == u'\r' && next < buffer_.size() && buffer_.at(next) == u'\n')
                ++next;
            start_ = next;
            return line;
        }
        const qsizetype consumed = buffer_.size() - start_;
        // One character more than the bound may be a CR waiting for its LF.
        if (consumed > maxLineLength + 1)
            return refuse();
        if (!fill()) {
            if (start_ >= buffer_.size())
                return std::nullopt;
            QString line = buffer_.mid(start_);
            start_ = buffer_.size();
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (line.size() > maxLineLength)
                return refuse();
            ++linesRead_;
            return line;
        }
        // fill() moved the unread text to the front; resume where the scan stopped.
        scanned = qMax<qsizetype>(0, consumed - 1);
    }
}

} // namespace QV
