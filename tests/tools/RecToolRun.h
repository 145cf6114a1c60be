#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace QV {

// One run of the rodedu-rec under test; code is -1 when it crashed or hung (the deadline is generous:
// a run against a server on a loaded machine takes its time).
struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

inline ToolRun RecTool(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(RODEDU_REC_PATH), arguments);
    ToolRun r;
    if (!p.waitForFinished(120'000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace QV
