// Traces, the output format, files and the analyzer's port.
#include "remote/ScpiArguments.h"
#include "remote/ScpiClient.h"
#include "remote/ScpiFormat.h"
#include "remote/ScpiHandlers.h"

#include <QPointer>

#include <array>

namespace QV::ScpiHandlers {

using namespace ScpiArguments;

// ---- traces -----------------------------------------------------------------------------

namespace {

constexpr char kFilesFolder[] = "inside the files folder";

// TRACE1 is the live trace, TRACE2 the stored one; -1 after queueing the error.
int traceName(ScpiClient &c, const ScpiParameter &p)
{
    if (isMnemonic(p, "TRACE1") || isMnemonic(p, "TRACE"))
        return 1;
    if (isMnemonic(p, "TRACE2"))
        return 2;
    c.fail(ScpiCode::IllegalParameterValue);
    return -1;
}

// Without a parameter the live trace is meant, so the result is 1, 2, or -1 with the error already
// queued.
int traceParameter(ScpiClient &c, const ScpiCommand &cmd)
{
    if (cmd.parameters.isEmpty())
        return 1;
    if (cmd.parameters.size() > 1) {
        c.fail(ScpiCode::ParameterNotAllowed);
        return -1;
    }
    return traceName(c, cmd.parameters.front());
}

// Anything but 1 selects the stored trace, so callers must have turned away -1 before they get
// here.
void answerTrace(ScpiClient &c, int trace)
{
    if (trace == 1)
        c.answer(c.hub().liveTraceAnswer());
    else
        c.answer(FormatValues(c.instrument().storedLevels(), 3, c.format(), c.swapped()));
}

// TRACE1|TRACE2,"<name>"
void traceFile(ScpiClient &c, const ScpiCommand &cmd,
               Outcome (RemoteInstrument::*action)(int, const QString &))
{
    // Storing and loading share this parsing and differ in the member function passed as action.
    // The trace is resolved before the file name, so a bad trace ends the command with the name
    // unread.
    if (cmd.parameters.size() < 2) {
        c.fail(ScpiCode::MissingParameter);
        return;
    }
    if (cmd.parameters.size() > 2) {
        c.fail(ScpiCode::ParameterNotAllowed);
        return;
    }
    const int trace = traceName(c, cmd.parameters[0]);
    if (trace < 0)
        return;
    if (const auto name = fileNameParameter(c, cmd.parameters[1], kFilesFolder))
        settle(c, (c.instrument().*action)(trace, *name));
}

void stateFile(ScpiClient &c, const ScpiCommand &cmd, Outcome (RemoteInstrument::*action)(const QString &))
{
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        if (const auto name = fileNameParameter(c, *p, kFilesFolder))
            settle(c, (c.instrument().*action)(*name));
    }
}

// Wraps the text in quotes and doubles those inside it: a"b becomes "a""b", and an empty text
// becomes a bare pair of quotes.
QByteArray quoted(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "\"\"");
    return '"' + bytes + '"';
}

} // namespace

// Answers at once with what the trace holds now; fetchTraceQuery and readTraceQuery are the forms
// that wait for a sweep.
void traceDataQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const int trace = traceParameter(c, cmd);
    if (trace < 0)
        return;
    answerTrace(c, trace);
}

// The trace parameter is checked but does not change the answer, since both traces get the same
// frequency list. A client set to REAL,32 still receives 64-bit values here.
void traceXQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (traceParameter(c, cmd) < 0)
        return;
    // Frequencies go as 64-bit floats in a binary format, so they are exact to the Hz.
    const ScpiFormat format = c.format() == ScpiFormat::Ascii ? ScpiFormat::Ascii : ScpiFormat::Real64;
    c.answer(FormatValues(c.instrument().frequenciesHz(), 0, format, c.swapped()));
}

// Accepts ASCii alone, or REAL with an optional width. The format is set after all checks have
// passed, so a rejected command leaves the old one in force.
void formatSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (cmd.parameters.isEmpty()) {
        c.fail(ScpiCode::MissingParameter);
        return;
    }
    const ScpiParameter &kind = cmd.parameters.front();
    if (isMnemonic(kind, "ASCii")) {
        if (cmd.parameters.size() > 1)
            c.fail(ScpiCode::ParameterNotAllowed);
        else
            c.hub().setFormat(ScpiFormat::Ascii);
        return;
    }
    if (!isMnemonic(kind, "REAL")) {
        c.fail(ScpiCode::IllegalParameterValue);
        return;
    }
    if (cmd.parameters.size() > 2) {
        c.fail(ScpiCode::ParameterNotAllowed);
        return;
    }
    // REAL without a width means 32 bits.
    int bits = 32;
    if (cmd.parameters.size() == 2) {
        const auto n = wholeParameter(c, cmd.parameters[1], 0, 64);
        if (!n)
            return;
        bits = *n;
    }
    // The range check above lets through any whole number from 0 to 64, so REAL,16 gets this far
    // and is refused here.
    if (bits != 32 && bits != 64) {
        c.fail(ScpiCode::IllegalParameterValue);
        return;
    }
    c.hub().setFormat(bits == 32 ? ScpiFormat::Real32 : ScpiFormat::Real64);
}
void formatQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!noParameters(c, cmd))
        return;
    // The answers are spelled so that formatSet accepts them again: a client can read the format,
    // change it and later send the old one back.
    switch (c.format()) {
    case ScpiFormat::Ascii:
        return c.answer("ASC");
    case ScpiFormat::Real32:
        return c.answer("REAL,32");
    case ScpiFormat::Real64:
        return c.answer("REAL,64");
    }
}

void byteOrderSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    static constexpr std::array<const char *, 2> orders = {"NORMal", "SWAPped"};
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        // The index follows the array above: 0 is NORMal, 1 is SWAPped. A negative index means no
        // match, and the byte order stays as it is.
        const int order = choice(c, *p, orders);
        if (order >= 0)
            c.hub().setSwapped(order == 1);
    }
}
void byteOrderQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(c.swapped() ? "SWAP" : "NORM");
}

// The trace once the sweep this client started has ended; at once when it started none.
void fetchTraceQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // The trace number is copied into the callback, but the levels are read when the callback
    // runs, so the answer holds the data present after the wait.
    const int trace = traceParameter(c, cmd);
    if (trace > 0)
        c.waitForOperations([&c, trace] { answerTrace(c, trace); }, false);
}

void readTraceQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // The parameter is resolved before the sweep is started, so a misspelt trace name does not set
    // off a sweep.
    const int trace = traceParameter(c, cmd);
    if (trace < 0)
        return;
    const std::size_t errorsBefore = c.errors().size();
    c.initiate();
    // A sweep that was refused leaves its error and no answer.
    if (c.errors().size() == errorsBefore)
        c.waitForOperations([&c, trace] { answerTrace(c, trace); }, false);
}

// ---- files ------------------------------------------------------------------------------

void recordStartSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    stateFile(c, cmd, &RemoteInstrument::startRecording);
}
void recordStopSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        settle(c, c.instrument().stopRecording());
}
void recordCountQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(whole(c.instrument().recordedSweeps()));
}
void recordStateQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(c.instrument().recording() ? "1" : "0");
}

void storeStateSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    stateFile(c, cmd, &RemoteInstrument::storeState);
}
void loadStateSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    stateFile(c, cmd, &RemoteInstrument::loadState);
}
void storeTraceSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    traceFile(c, cmd, &RemoteInstrument::storeTrace);
}
void loadTraceSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    traceFile(c, cmd, &RemoteInstrument::loadTrace);
}

// ---- the analyzer's port ----------------------------------------------------------------

void serialListQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!noParameters(c, cmd))
        return;
    // The search reports through a callback, so the answer is deferred. Each way out has to call
    // reply: the callback with the list, the refusal below with nullopt for no answer.
    auto reply = c.deferAnswer();
    // The search may outlast the hub, so the callback checks a guarded pointer before it stores
    // the names.
    QPointer<ScpiHub> hub(&c.hub());
    const Outcome refused = c.instrument().findAnalyzers([reply, hub](const QStringList &names) {
        // serialPortSet accepts names from this list alone, so a client has to query the list
        // before it can choose a port.
        if (hub)
            hub->setAnalyzerPorts(names);
        QByteArray list;
        for (const QString &name : names)
            list += (list.isEmpty() ? "" : ",") + quoted(name);
        // Names are joined as "A","B"; when none were found the answer is one empty quoted string
        // rather than nothing.
        reply(list.isEmpty() ? QByteArray("\"\"") : list);
    });
    if (refused) {
        c.refuse(*refused);
        reply(std::nullopt);
    }
}

void serialPortSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return;
    if (p->kind != ScpiParameter::Kind::String) {
        c.fail(ScpiCode::DataTypeError);
        return;
    }
    // Only a port where an analyzer answered: a client never names a device file of its own.
    const QString name = QString::fromUtf8(p->text);
    if (!c.hub().analyzerPorts().contains(name)) {
        c.fail(ScpiCode::IllegalParameterValue,
               QStringLiteral("not a port :SYSTem:COMMunicate:SERial:LIST? gave"));
        return;
    }
    // The command has no answer text, yet its reply is held back until the connection attempt
    // reports its outcome; nullopt then completes it without output.
    auto reply = c.deferAnswer();
    // The client may be gone by the time the attempt ends, so its error is queued through a
    // guarded pointer.
    QPointer<ScpiClient> self(&c);
    const Outcome refused = c.instrument().connectPort(name, [reply, self](const Outcome &outcome) {
        // An Outcome that holds something is a refusal, an empty one is success. The error is
        // queued before reply completes the command.
        if (self && outcome)
            self->refuse(*outcome);
        reply(std::nullopt);
    });
    // Here the attempt was turned down at once, so the deferred reply is completed on the spot.
    if (refused) {
        c.refuse(*refused);
        reply(std::nullopt);
    }
}
void serialPortQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(quoted(c.instrument().portName()));
}
void serialStateQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // Indexed by the numeric value of portState(), so the order must match that enum, and a new
    // state needs its own entry here.
    static constexpr std::array<const char *, 3> states = {"NCON", "CONN", "RECON"};
    if (noParameters(c, cmd))
        c.answer(states[static_cast<std::size_t>(c.instrument().portState())]);
}

} // namespace QV::ScpiHandlers
