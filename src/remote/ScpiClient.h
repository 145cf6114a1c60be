#pragma once

#include "remote/RemoteInstrument.h"
#include "remote/ScpiErrorQueue.h"
#include "remote/ScpiFormat.h"
#include "remote/ScpiParser.h"
#include "remote/ScpiStatus.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace QV {

class ScpiClient;

// What the clients of one instrument share: who is running a command right now, who started the
// sweeps, and where the instrument's messages go (see RemoteInstrument for the rule).
class ScpiHub : public QObject {
    Q_OBJECT
public:
    explicit ScpiHub(RemoteInstrument &instrument, QObject *parent = nullptr);

    RemoteInstrument &instrument() const { return m_instrument; }
    const QList<ScpiClient *> &clients() const { return m_clients; }

    // The output format is the instrument's, shared by every client as on a bench instrument.
    ScpiFormat format() const { return m_format; }
    bool swapped() const { return m_swapped; }
    void setFormat(ScpiFormat format) { m_format = format; }
    void setSwapped(bool swapped) { m_swapped = swapped; }
    // The live trace's levels as :TRACe? answers them in the current format, made once per sweep.
    const QByteArray &liveTraceAnswer();
    // *RST of what the hub holds: the format and the averaging count a client chose.
    void reset();
    int averageCount() const { return m_averageCount; }
    void setAverageCount(int count) { m_averageCount = count; }
    // The stable names of the ports where an analyzer answered when a client last asked.
    const QStringList &analyzerPorts() const { return m_analyzerPorts; }
    void setAnalyzerPorts(const QStringList &names) { m_analyzerPorts = names; }

private:
    friend class ScpiClient;
    void raise(const QString &text);
    void sweepFailed(const QString &text);

    RemoteInstrument &m_instrument;
    QList<ScpiClient *> m_clients;
    ScpiFormat m_format = ScpiFormat::Ascii;
    bool m_swapped = false;
    int m_averageCount = 4;
    QStringList m_analyzerPorts;
    struct CachedTrace {
        quint64 revision = 0;
        ScpiFormat format = ScpiFormat::Ascii;
        bool swapped = false;
        bool valid = false;
        QByteArray answer;
    } m_liveTrace;
    ScpiClient *m_executing = nullptr;
    QPointer<ScpiClient> m_sweepOwner;
};

// The commands of one remote client, without a socket: lines in, answer lines out. A line runs
// command by command; *OPC?, *WAI and a screen capture hold the rest of it (and the next lines)
// until what they wait for has happened.
class ScpiClient : public QObject {
    Q_OBJECT
public:
    explicit ScpiClient(ScpiHub &hub, QObject *parent = nullptr);
    ~ScpiClient() override;

    // Commands one line may run before the event loop gets its turn again.
    static constexpr int kCommandsPerTurn = 32;

    // Runs one line (without its LF). Only call it while idle().
    void execute(QByteArrayView line);
    bool idle() const { return !m_lineActive; }

    // While this says true the line's next command waits, until outputDrained() is called.
    void setBacklogged(std::function<bool()> backlogged);
    void outputDrained();

    ScpiErrorQueue &errors() { return m_errors; }
    ScpiStatus &status() { return m_status; }
    ScpiHub &hub() const { return m_hub; }
    ScpiFormat format() const { return m_hub.format(); }
    bool swapped() const { return m_hub.swapped(); }

    // For the command table.
    RemoteInstrument &instrument() const { return m_hub.instrument(); }
    void answer(QByteArray text) { m_answers.append(std::move(text)); }
    void fail(int code, const QString &detail = {});
    void refuse(const Refusal &refusal);
    int averageCount() const { return m_hub.averageCount(); }
    void setAverageCount(int count) { m_hub.setAverageCount(count); }
    void initiate();
    void startRun();
    // Holds the line until the sweep this client started has ended, then runs then (if any); a
    // failed sweep runs it only when evenIfFailed.
    void waitForOperations(std::function<void()> then, bool evenIfFailed = true);
    // *CLS: the error queue, the events and a pending *OPC.
    void clearStatus();
    // *OPC: operation complete is set in *ESR? once that sweep has ended, without holding the line.
    void signalOperationComplete();
    void captureScreen();

    // For commands whose answer comes later: the line holds until the returned call is made with
    // the answer (nothing for none). The call may come before the command returns, and never
    // reaches a client that is gone.
    std::function<void(std::optional<QByteArray>)> deferAnswer();

signals:
    // The answers of a line's queries, joined by ';' and ended by a LF, in pieces as they come.
    void output(const QByteArray &bytes);
    // The line given to execute() has run to its end; the client takes the next one.
    void lineFinished();

private:
    enum class Wait { None, Operations, Screen, Output, Deferred };
    enum class SweepWait { None, AwaitStart, AwaitEnd };

    void run();
    void resumeLater();
    void flushAnswers();
    void finishLine();
    void onSweepStarted(quint64 id);
    void onSweepOver(quint64 id, bool failed);

    ScpiHub &m_hub;
    ScpiErrorQueue m_errors;
    ScpiStatus m_status;
    bool m_opcPending = false;
    quint64 m_deferredSerial = 0;

    QList<ScpiCommand> m_commands;
    std::optional<ScpiSyntaxError> m_syntaxError;
    qsizetype m_next = 0;
    QList<ScpiNode> m_path; // the header path a relative command continues
    QList<QByteArray> m_answers;
    bool m_answeredInLine = false;
    std::function<bool()> m_backlogged;
    bool m_lineActive = false;
    bool m_inRun = false;
    int m_commandSerial = 0;
    int m_messageSerial = -1;
    QString m_lastMessage;

    Wait m_wait = Wait::None;
    std::function<void()> m_afterWait;
    bool m_afterWaitIfFailed = true;
    SweepWait m_sweep = SweepWait::None;
    quint64 m_sweepId = 0;
    bool m_initDuringRun = false;
};

} // namespace QV
