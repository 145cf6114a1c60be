/*
 * Sends one command line and reads the answer until the prompt, silence or a limit ends it. run()
 * makes sure the port is open and drops old input before it writes, then readAnswer() collects the
 * reply piece by piece. The answer isn't returned: its text goes only to the log, and the caller
 * gets an Outcome.
 */
#include "device/CommandExchange.h"

#include "device/LinkReporter.h"
#include "device/SerialLine.h"

#include <QStringList>

#include <chrono>

namespace QV {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFirstAnswerMs = 40;
constexpr int kSilenceMs = 20;

const QByteArray kPrompt = QByteArrayLiteral("ch>");

} // namespace

QByteArray toAscii(const QString &text)
{
    QByteArray out(text.size(), '?');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80)
            out[i] = static_cast<char>(c);
    }
    return out;
}

QString fromAscii(const QByteArray &bytes)
{
    QString out(bytes.size(), u'?');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b < 0x80)
            out[i] = QChar(b);
    }
    return out;
}

CommandExchange::Outcome CommandExchange::run(const QString &text)
{
    if (!line_.isOpen() && !line_.open())
        return Outcome::NotSent;
    // Leftovers of an earlier answer could hold a prompt and end this one too early.
    line_.dropInput();
    if (line_.lost())
        return Outcome::Lost;
    // One write: the analyzer wakes once for the line, not again for its end.
    if (!line_.write(toAscii(text) + QByteArrayLiteral("\r\n")))
        return line_.lost() ? Outcome::Lost : Outcome::NotSent;
    return readAnswer();
}

CommandExchange::Outcome CommandExchange::readAnswer()
{
    QStringList log;
    qsizetype received = 0;
    qsizetype notKept = 0;
    const auto flushLog = [&] {
        if (notKept > 0)
            log.append(QStringLiteral("<<[%1 more bytes of this answer not kept]").arg(notKept));
        reporter_.log(std::move(log));
    };

    QByteArray tail;
    int waitMs = kFirstAnswerMs;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerLimitMs);
    for (;;) {
        const SerialLine::Wait wait = line_.waitForData(waitMs);
        if (wait == SerialLine::Wait::Stopped)
            return Outcome::Stopped;
        if (wait == SerialLine::Wait::Lost) {
            flushLog();
            return Outcome::Lost;
        }
        const QByteArray piece = wait == SerialLine::Wait::Data ? line_.readAll() : QByteArray();
        if (reporter_.logging()) {
            // With 60,000 bytes received and a piece of 10,000, room is 5,536 and the other 4,464
            // are only counted. Past the limit the difference is negative, hence the clamp to 0.
            const qsizetype room = std::max<qsizetype>(0, kLogKeepBytes - received);
            if (piece.isEmpty() || room > 0)
                log.append(QStringLiteral("<<") + fromAscii(piece.left(room)));
            notKept += std::max<qsizetype>(0, piece.size() - room);
        }
        received += piece.size();
        // No data within the wait means silence, which counts as answered.
        if (piece.isEmpty())
            break;
        // The prompt may arrive split over two reads, so look at the previous tail too.
        const QByteArray seen = tail + piece;
        if (seen.contains(kPrompt))
            break;
        // Tested after the prompt, so a piece that crosses a limit but completes the prompt still
        // counts as answered.
        if (received >= kAnswerLimitBytes || Clock::now() >= deadline) {
            line_.dropInput();
            flushLog();
            return Outcome::NoPrompt;
        }
        // Two bytes are enough: if one piece ends in "ch" and the next starts with ">", the joined
        // text holds the prompt.
        tail = seen.right(kPrompt.size() - 1);
        waitMs = kSilenceMs;
    }
    flushLog();
    return Outcome::Answered;
}

} // namespace QV
