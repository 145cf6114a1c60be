// Common commands, the error queue and the status registers.
#include "remote/ScpiArguments.h"
#include "remote/ScpiClient.h"
#include "remote/ScpiHandlers.h"

namespace QV::ScpiHandlers {

using namespace ScpiArguments;

namespace {

// A register mask: a whole number in [0, max].
void setMask(ScpiClient &c, const ScpiCommand &cmd, int max, void (*apply)(ScpiClient &, int))
{
    // The mask is applied only after it has been read and found in range, so a bad command leaves
    // the register as it was. The lambdas passed in capture nothing, which lets them convert to a
    // plain function pointer.
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        if (const auto mask = wholeParameter(c, *p, 0, max))
            apply(c, *mask);
    }
}

// The caller works out the value before the parameter check runs here, so this suits only reads
// without side effects. Queries that clear what they read, such as esrQuery, make the check
// themselves first.
void answerNumber(ScpiClient &c, const ScpiCommand &cmd, int value)
{
    if (noParameters(c, cmd))
        c.answer(whole(value));
}

} // namespace

void idnQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer("Zoraruva,Rodedu,0," + c.instrument().versionText().toUtf8());
}

void rstSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!noParameters(c, cmd))
        return;
    // The shared hub is reset before the instrument, and neither is touched if the command carries
    // parameters.
    c.hub().reset();
    settle(c, c.instrument().reset());
}

void tstQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!noParameters(c, cmd))
        return;
    // The reply is taken before the test starts, so it is ready however soon the callback runs.
    // The lambda holds its own copy, and the answer goes out when the code arrives.
    auto reply = c.deferAnswer();
    c.instrument().selfTest([reply](int code) { reply(whole(code)); });
}

void optQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // No installed options.
    if (noParameters(c, cmd))
        c.answer("0");
}

void clsSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.clearStatus();
}

void eseSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    setMask(c, cmd, 255, [](ScpiClient &client, int mask) { client.status().setEventEnable(mask); });
}
void eseQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    answerNumber(c, cmd, c.status().eventEnable());
}
void esrQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // Reading empties the register, so a second *ESR? answers 0 unless new events came in between.
    if (noParameters(c, cmd))
        c.answer(whole(c.status().takeEvents()));
}
void sreSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // 255 is accepted, but setServiceEnable drops bit 6, so *SRE? then answers 191.
    setMask(c, cmd, 255, [](ScpiClient &client, int mask) { client.status().setServiceEnable(mask); });
}
void sreQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    answerNumber(c, cmd, c.status().serviceEnable());
}
void stbQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // Unlike *ESR?, this clears nothing and can be polled.
    answerNumber(c, cmd, c.status().statusByte(c.errors().size() > 0));
}

void opcSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.signalOperationComplete();
}
void opcQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // The 1 is answered from the callback, once the wait is over, not straight away.
    if (noParameters(c, cmd))
        c.waitForOperations([&c] { c.answer("1"); });
}
void waiSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // The same wait as *OPC?, but with an empty callback, as there is nothing to answer.
    if (noParameters(c, cmd))
        c.waitForOperations({});
}

void errorQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(ScpiErrorQueue::format(c.errors().pop()));
}
void errorAllQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!noParameters(c, cmd))
        return;
    // Every queued error, oldest first; 0,"No error" alone when there is none.
    QByteArray all = ScpiErrorQueue::format(c.errors().pop());
    // The first entry was popped without a check, so that an empty queue still yields its "No
    // error" text; the rest are added, comma-separated, until the queue is empty.
    while (c.errors().size() > 0)
        all += ',' + ScpiErrorQueue::format(c.errors().pop());
    c.answer(all);
}
void errorCountQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    answerNumber(c, cmd, static_cast<int>(c.errors().size()));
}
void versionQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer("1999.0");
}

void operationEventQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // The event is swapped for 0 only after the parameter check, so a malformed query does not
    // lose it.
    if (noParameters(c, cmd))
        c.answer(whole(std::exchange(c.status().operation().event, 0)));
}
void operationConditionQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // Worked out from the instrument at this moment, not taken from the client's register, which
    // holds the condition as of its last update. Nothing is latched or cleared.
    answerNumber(c, cmd, OperationCondition(c.instrument().condition()));
}
void operationEnableSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // 32767 is 2^15 - 1, so bits 0 to 14 can be enabled and bit 15 stays 0.
    setMask(c, cmd, 32767, [](ScpiClient &client, int mask) { client.status().operation().enable = mask; });
}
void operationEnableQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    answerNumber(c, cmd, c.status().operation().enable);
}
void questionableEventQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(whole(std::exchange(c.status().questionable().event, 0)));
}
void questionableConditionQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    answerNumber(c, cmd, QuestionableCondition(c.instrument().condition()));
}
void questionableEnableSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    setMask(c, cmd, 32767,
            [](ScpiClient &client, int mask) { client.status().questionable().enable = mask; });
}
void questionableEnableQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    answerNumber(c, cmd, c.status().questionable().enable);
}
void statusPresetSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // Clears the two SCPI enable masks; latched events and the *ESE and *SRE masks remain.
    if (noParameters(c, cmd))
        c.status().preset();
}

} // namespace QV::ScpiHandlers
