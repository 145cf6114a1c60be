#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace QV {

class LinkReporter;
class SerialLine;

// The analyzer's own lines of an "info" answer, without the echoed command, the prompt and CRs.
QString InfoText(const QByteArray &answer);

// Asks a port whether a Rodedu sits behind it: "info", and the word "Rodedu" in the answer.
class PortProbe {
public:
    PortProbe(SerialLine &line, LinkReporter &reporter) : line_(line), reporter_(reporter) {}

    // Close, open at 115200, "info" after 200 ms, look 100 ms later. 1 leaves the port open;
    // 0 after an answer without the word says "No Rodedu found".
    int checkSweeper(const QString &name);
    // The port dialog's probes, silent; the port stays open on the last name that opened.
    QStringList probePorts(const QStringList &names, const std::function<void(int, int)> &progress);
    // The open port answers "info" with the word within waitMs; read by event, up to its prompt.
    bool identifies(int waitMs);

private:
    SerialLine &line_;
    LinkReporter &reporter_;
};

} // namespace QV
