/*
 * Runs command lines for remote clients that share one instrument, and turns the instrument's
 * signals into answers, errors and status events. A line passes through execute(), run() and
 * finishLine(). A command that has to wait sets m_wait, which stops run(); the signal or call that
 * ends the wait clears it and takes the line up again, mostly through resumeLater(). The hub's
 * m_executing and m_sweepOwner decide whose queue an instrument message lands in. The sweep a
 * client asked for is followed separately in m_sweep, so *OPC can be pending while the line goes
 * on.
 */
#include "remote/ScpiClient.h"

#include "remote/ScpiCommands.h"

#include <QTimer>

namespace QV {

ScpiHub::ScpiHub(RemoteInstrument &instrument, QObject *parent) : QObject(parent), m_instrument(instrument)
{
    connect(&instrument, &RemoteInstrument::messageRaised, this, &ScpiHub::raise);
    // The hub exists before its clients and so connects first. Qt calls slots in connection order,
    // so a failed sweep's error is queued here before a client's onSweepOver() ends its wait and
    // lets the script read on.
    connect(&instrument, &RemoteInstrument::sweepFailed, this,
            [this](quint64, const QString &text) { sweepFailed(text); });
    // Each client latches its own events from the shared condition, so one client reading and
    // clearing an event register takes nothing from another.
    connect(&instrument, &RemoteInstrument::conditionChanged, this, [this] {
        const InstrumentCondition now = m_instrument.condition();
        for (ScpiClient *c : std::as_const(m_clients))
            c->status().update(now);
    });
}

// The returned reference points into the cache and its content changes when a later call finds
// another revision, format or byte order.
const QByteArray &ScpiHub::liveTraceAnswer()
{
    const quint64 revision = m_instrument.liveRevision();
    CachedTrace &t = m_liveTrace;
    // The valid flag is needed because the initial key (revision 0, Ascii, not swapped) could
    // equal a real one before any answer was made. There is one entry, so two clients alternating
    // formats make the text anew each time.
    if (!t.valid || t.revision != revision || t.format != m_format || t.swapped != m_swapped) {
        t.answer = FormatValues(m_instrument.liveLevels(), 3, m_format, m_swapped);
        t.revision = revision;
        t.format = m_format;
        t.swapped = m_swapped;
        t.valid = true;
    }
    return t.answer;
}

// The values repeat the member initializers in the header and have to change together with them.
// The cached trace needs no clearing, since the format and byte order are part of its key; the
// port names are kept.
void ScpiHub::reset()
{
    m_format = ScpiFormat::Ascii;
    m_swapped = false;
    m_averageCount = 4;
}

// A message raised while a command runs belongs to the client that sent the command; at other
// times it concerns everyone.
void ScpiHub::raise(const QString &text)
{
    if (m_executing) {
        m_executing->fail(ScpiCode::ExecutionError, text);
        return;
    }
    for (ScpiClient *c : std::as_const(m_clients))
        c->fail(ScpiCode::ExecutionError, text);
}

// A failure can come long after the command that started the sweep, so the client that last
// started one is asked second. m_sweepOwner turns null by itself when that client is destroyed,
// and the message then goes to every client.
void ScpiHub::sweepFailed(const QString &text)
{
    if (m_executing) {
        m_executing->fail(ScpiCode::ExecutionError, text);
        return;
    }
    if (m_sweepOwner) {
        m_sweepOwner->fail(ScpiCode::ExecutionError, text);
        return;
    }
    raise(text);
}

ScpiClient::ScpiClient(ScpiHub &hub, QObject *parent) : QObject(parent), m_hub(hub)
{
    hub.m_clients.append(this);
    RemoteInstrument &in = hub.instrument();
    // The condition as it stands when the client comes: only what rises from now on is an event.
    m_status.update(in.condition());
    m_status.operation().event = 0;
    m_status.questionable().event = 0;
    connect(&in, &RemoteInstrument::sweepStarted, this, &ScpiClient::onSweepStarted);
    connect(&in, &RemoteInstrument::sweepEnded, this, [this](quint64 id) { onSweepOver(id, false); });
    connect(&in, &RemoteInstrument::sweepFailed, this,
            [this](quint64 id, const QString &) { onSweepOver(id, true); });
    connect(&in, &RemoteInstrument::screenCaptured, this, [this](const QByteArray &png) {
        if (m_wait != Wait::Screen)
            return;
        // A definite length block: '#', the number of digits in the length, the length, then the
        // bytes. A PNG of 12345 bytes starts with "#512345".
        answer("#" + QByteArray::number(QByteArray::number(png.size()).size()) +
               QByteArray::number(png.size()) + png);
        m_wait = Wait::None;
        resumeLater();
    });
    connect(&in, &RemoteInstrument::screenCaptureFailed, this, [this](const QString &message) {
        if (m_wait != Wait::Screen)
            return;
        fail(ScpiCode::ExecutionError, message);
        m_wait = Wait::None;
        resumeLater();
    });
}

// The hub keeps plain pointers to its clients, so it has to outlive them and each one takes itself
// out here.
ScpiClient::~ScpiClient()
{
    m_hub.m_clients.removeOne(this);
    if (m_hub.m_executing == this)
        m_hub.m_executing = nullptr;
}

// Commands the parser returned are run even when it also reports a syntax error; the error is kept
// until finishLine() and so queues behind theirs. The cleared path makes each line start at the
// root of the command tree.
void ScpiClient::execute(QByteArrayView line)
{
    ScpiLine parsed = ParseScpiLine(line);
    m_commands = std::move(parsed.commands);
    m_syntaxError = parsed.error;
    m_next = 0;
    m_path.clear();
    m_answers.clear();
    m_answeredInLine = false;
    m_lineActive = true;
    run();
}

void ScpiClient::run()
{
    m_inRun = true;
    // A line of 40 commands runs 32, yields, and runs the other 8 in a later turn. A line of
    // exactly 32 ends in its first turn, because m_next is tested before the budget.
    for (int budget = kCommandsPerTurn; m_wait == Wait::None && m_next < m_commands.size(); --budget) {
        if (budget == 0) {
            // A long line shares the event loop with the sweep and the other clients.
            m_inRun = false;
            resumeLater();
            return;
        }
        const ScpiCommand &cmd = m_commands[m_next++];
        ++m_commandSerial;
        // Another client's command may run inside this one if the handler lets events through, so
        // the previous value is put back instead of null.
        ScpiClient *outer = m_hub.m_executing;
        m_hub.m_executing = this;
        RunScpiCommand(*this, cmd, m_path);
        m_hub.m_executing = outer;
        flushAnswers();
        // The backlog matters only while commands remain; after the last one the line can end
        // whatever the output holds.
        if (m_wait == Wait::None && m_next < m_commands.size() && m_backlogged && m_backlogged())
            m_wait = Wait::Output;
    }
    m_inRun = false;
    if (m_wait == Wait::None)
        finishLine();
}

void ScpiClient::setBacklogged(std::function<bool()> backlogged)
{
    m_backlogged = std::move(backlogged);
}

void ScpiClient::outputDrained()
{
    if (m_wait != Wait::Output)
        return;
    m_wait = Wait::None;
    resumeLater();
}

// Waits end inside the instrument's own signals; the rest of the line runs after they return.
void ScpiClient::resumeLater()
{
    // While run() is on the stack its own loop sees that m_wait is None and goes on, so a timer
    // would be a second start.
    if (m_inRun || !m_lineActive)
        return;
    QTimer::singleShot(0, this, [this] {
        // The state is tested again because the line may have ended or begun another wait before
        // the timer fires.
        if (m_lineActive && m_wait == Wait::None && !m_inRun)
            run();
    });
}

// Answers leave as soon as they are made, so a line of many queries never piles them up here.
void ScpiClient::flushAnswers()
{
    if (m_answers.isEmpty())
        return;
    QByteArray piece;
    // The separator leads a later piece, as it isn't known earlier whether one follows: three
    // queries give "1", ";2", ";3", and finishLine() adds the LF.
    if (m_answeredInLine)
        piece.append(';');
    piece.append(m_answers.size() == 1 ? m_answers.front() : m_answers.join(';'));
    m_answers.clear();
    m_answeredInLine = true;
    emit output(piece);
}

void ScpiClient::finishLine()
{
    if (m_syntaxError) {
        fail(ScpiCode::SyntaxError, QString::fromLatin1(m_syntaxError->reason));
        m_syntaxError.reset();
    }
    m_commands.clear();
    // This comes before the signals, so a slot on lineFinished finds idle() true and may call
    // execute() for the next line.
    m_lineActive = false;
    flushAnswers();
    if (std::exchange(m_answeredInLine, false))
        emit output(QByteArrayLiteral("\n"));
    emit lineFinished();
}

void ScpiClient::fail(int code, const QString &detail)
{
    // A refusal that the instrument has also raised as a message during the same command is
    // queued once.
    if (code == ScpiCode::ExecutionError && m_hub.m_executing == this) {
        if (m_messageSerial == m_commandSerial && m_lastMessage == detail)
            return;
        m_messageSerial = m_commandSerial;
        m_lastMessage = detail;
    }
    // An error that finds the queue full is lost, and the overflow is a device error.
    const bool full = m_errors.size() >= ScpiErrorQueue::kCapacity;
    m_errors.push(code, detail);
    m_status.setEvent(EventBitForError(code) | (full ? EventBit::DeviceError : 0));
}

void ScpiClient::refuse(const Refusal &refusal)
{
    switch (refusal.kind) {
    case Refusal::Kind::OutOfRange:
        return fail(ScpiCode::DataOutOfRange);
    case Refusal::Kind::Busy:
        return fail(ScpiCode::InitIgnored);
    case Refusal::Kind::NoFile:
        return fail(ScpiCode::FileNameNotFound, refusal.text);
    case Refusal::Kind::Message:
        return fail(ScpiCode::ExecutionError, refusal.text);
    case Refusal::Kind::Conflict:
        return fail(ScpiCode::SettingsConflict, refusal.text);
    }
}

// The wait state is set before the call because the instrument may signal the start or the failure
// from inside it. On a refusal the former state returns, so a sweep asked for earlier is still
// waited for, unless a signal has already moved m_sweep on.
void ScpiClient::initiate()
{
    RemoteInstrument &in = instrument();
    const SweepWait before = m_sweep;
    const bool runningBefore = m_initDuringRun;
    m_sweep = SweepWait::AwaitStart;
    m_initDuringRun = in.running();
    if (const Outcome refused = in.initiate()) {
        if (m_sweep == SweepWait::AwaitStart) {
            m_sweep = before;
            m_initDuringRun = runningBefore;
        }
        refuse(*refused);
        return;
    }
    m_hub.m_sweepOwner = this;
}

// Takes ownership of later sweep failures but leaves m_sweep alone, so starting a run doesn't by
// itself make *OPC? or *WAI hold the line.
void ScpiClient::startRun()
{
    if (const Outcome refused = instrument().setRunning(true)) {
        refuse(*refused);
        return;
    }
    m_hub.m_sweepOwner = this;
}

// With no sweep outstanding, then runs at once inside the command and the line isn't held.
void ScpiClient::waitForOperations(std::function<void()> then, bool evenIfFailed)
{
    m_afterWaitIfFailed = evenIfFailed;
    if (m_sweep == SweepWait::None) {
        if (then)
            then();
        return;
    }
    m_afterWait = std::move(then);
    m_wait = Wait::Operations;
}

// m_sweep stays as it is: the sweep is still under way, and a later *WAI still waits for it.
void ScpiClient::clearStatus()
{
    m_errors.clear();
    m_status.clear();
    m_opcPending = false;
}

void ScpiClient::signalOperationComplete()
{
    if (m_sweep == SweepWait::None)
        m_status.setEvent(EventBit::OperationComplete);
    else
        m_opcPending = true;
}

std::function<void(std::optional<QByteArray>)> ScpiClient::deferAnswer()
{
    m_wait = Wait::Deferred;
    // The serial ties the returned call to this wait. A second call, or one left over from an
    // earlier deferred command, finds another wait or serial and does nothing.
    const quint64 serial = ++m_deferredSerial;
    QPointer<ScpiClient> self(this);
    return [self, serial](std::optional<QByteArray> text) {
        if (!self || self->m_wait != Wait::Deferred || self->m_deferredSerial != serial)
            return;
        if (text)
            self->answer(std::move(*text));
        self->m_wait = Wait::None;
        self->resumeLater();
    };
}

void ScpiClient::captureScreen()
{
    // Set before the request, since the picture or the failure may be signalled before
    // captureScreen() returns.
    m_wait = Wait::Screen;
    if (const Outcome refused = instrument().captureScreen()) {
        if (m_wait == Wait::Screen)
            m_wait = Wait::None;
        refuse(*refused);
    }
}

// The first sweep to start after the request is taken as this client's, whoever caused it; its id
// is what onSweepOver() compares.
void ScpiClient::onSweepStarted(quint64 id)
{
    if (m_sweep != SweepWait::AwaitStart)
        return;
    m_sweep = SweepWait::AwaitEnd;
    m_sweepId = id;
}

void ScpiClient::onSweepOver(quint64 id, bool failed)
{
    switch (m_sweep) {
    case SweepWait::None:
        return;
    case SweepWait::AwaitEnd:
        if (id != m_sweepId)
            return;
        break;
    case SweepWait::AwaitStart:
        // During a run the next sweep is the run's; once the run has stopped it will never come.
        // Outside a run the sweep asked for may fail before it starts.
        if (m_initDuringRun ? instrument().running() : !failed)
            return;
        break;
    }
    m_sweep = SweepWait::None;
    // *OPC completes on a failed sweep too, and before then runs, so the event is already set when
    // a held answer is made.
    if (std::exchange(m_opcPending, false))
        m_status.setEvent(EventBit::OperationComplete);
    if (m_wait != Wait::Operations)
        return;
    m_wait = Wait::None;
    // A failed sweep has queued its error; a query waiting for its result gets no answer.
    if (const std::function<void()> then = std::exchange(m_afterWait, {});
        then && (!failed || m_afterWaitIfFailed))
        then();
    // A line that ends with the wait ends now: a script waiting for *OPC? hears at once, not behind
    // whatever the window queued at the sweep's end.
    if (m_next >= m_commands.size() && !m_inRun && m_lineActive) {
        finishLine();
        return;
    }
    resumeLater();
}

} // namespace QV
