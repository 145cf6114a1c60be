/*
 * Asks a port "info" and searches the answer for the identifying word. Two of the probes open the
 * port themselves, pause for fixed times and read what has arrived; the third works on a port
 * already open and collects pieces until a deadline. A match stores the tidied answer through the
 * reporter, except when a list of names is probed.
 */
#include "device/PortProbe.h"

#include "device/LinkReporter.h"
#include "device/SerialLine.h"

#include <chrono>

namespace QV {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const QByteArray kInfo = QByteArrayLiteral("info\r\n");
const QByteArray kIdentification = QByteArrayLiteral("Rodedu");

} // namespace

QString InfoText(const QByteArray &answer)
{
    QByteArray text = answer;
    // Cutting here also drops whatever follows the prompt: "info\r\nRodedu\r\nch>" becomes
    // "Rodedu".
    const qsizetype prompt = text.indexOf("ch>");
    if (prompt >= 0)
        text.truncate(prompt);
    QStringList lines;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && trimmed != "info")
            lines << QString::fromLatin1(trimmed);
    }
    return lines.join(QLatin1Char('\n'));
}

int PortProbe::checkSweeper(const QString &name)
{
    if (name.isEmpty())
        return 0;
    line_.close();
    line_.setName(name);
    if (!line_.open())
        return 0;
    if (!line_.pause(200) || !line_.write(kInfo) || !line_.pause(100))
        return 0;
    if (const QByteArray answer = line_.readWaiting(); answer.contains(kIdentification)) {
        reporter_.identified(InfoText(answer));
        return 1;
    }
    line_.close();
    reporter_.message({QStringLiteral("Error"), QStringLiteral("No Rodedu found"), MessageIcon::None});
    return 0;
}

QStringList PortProbe::probePorts(const QStringList &names, const std::function<void(int, int)> &progress)
{
    QStringList found;
    const int total = static_cast<int>(names.size());
    // Each port is closed at the start of the next turn, not at the end of its own, which is what
    // leaves the last one open.
    for (int i = 0; i < total && !line_.stopping(); ++i) {
        line_.close();
        line_.setName(names.at(i));
        if (line_.open() && line_.pause(10) && line_.write(kInfo) && line_.pause(200) &&
            line_.readWaiting().contains(kIdentification))
            found.append(names.at(i));
        line_.clearError();
        if (progress)
            progress(i + 1, total);
    }
    return found;
}

bool PortProbe::identifies(int waitMs)
{
    line_.dropInput();
    if (!line_.write(kInfo))
        return false;
    // Fixed once, so a trickle of bytes cannot extend the wait: with waitMs 500, a piece after 120
    // ms leaves 380.
    const auto deadline = Clock::now() + milliseconds(waitMs);
    QByteArray answer;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        const SerialLine::Wait wait = line_.waitForData(static_cast<int>(left));
        if (wait != SerialLine::Wait::Data)
            break;
        answer += line_.readAll();
        const qsizetype at = answer.indexOf(kIdentification);
        // The prompt must follow the word; one that came earlier does not end the answer.
        if (at >= 0 && answer.indexOf("ch>", at) >= 0) {
            reporter_.identified(InfoText(answer));
            return true;
        }
    }
    line_.clearError();
    // Without a prompt, the word alone still counts once the wait has ended.
    if (!answer.contains(kIdentification))
        return false;
    reporter_.identified(InfoText(answer));
    return true;
}

} // namespace QV
