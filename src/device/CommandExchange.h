#pragma once

#include <QByteArray>
#include <QString>

namespace QV {

class LinkReporter;
class SerialLine;

// One command and its answer: the text goes out as ASCII + CR LF, the answer is read up to "ch>"
// (also when split over two reads) or the first 20 ms of silence.
class CommandExchange {
public:
    enum class Outcome {
        Answered, // the prompt came, or the analyzer fell silent
        NotSent,  // the port cannot be opened or the write failed
        Lost,     // the far side went away
        NoPrompt, // text kept coming for 5 s or 4 MiB without a prompt
        Stopped,  // the link is being destroyed
    };

    // Answer bytes beyond this many are counted, not kept for the log.
    static constexpr qsizetype kLogKeepBytes = 64 * 1024;
    static constexpr qsizetype kAnswerLimitBytes = 4 * 1024 * 1024;
    static constexpr int kAnswerLimitMs = 5000;

    CommandExchange(SerialLine &line, LinkReporter &reporter) : line_(line), reporter_(reporter) {}

    Outcome run(const QString &text);

private:
    Outcome readAnswer();

    SerialLine &line_;
    LinkReporter &reporter_;
};

// Characters outside ASCII travel as "?" in both directions.
QByteArray toAscii(const QString &text);
QString fromAscii(const QByteArray &bytes);

} // namespace QV
