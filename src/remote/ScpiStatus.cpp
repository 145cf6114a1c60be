/*
 * Turns instrument conditions and error codes into the register bits a client reads. update()
 * latches condition bits that rose as events, which stay until they are read or cleared, and
 * statusByte() sums the events up through their enable masks.
 */
#include "remote/ScpiStatus.h"

#include <utility>

namespace QV {

int OperationCondition(const InstrumentCondition &c)
{
    return (c.sweeping ? OperationBit::Sweeping : 0) | (c.measuring ? OperationBit::Measuring : 0) |
           (c.recording ? OperationBit::Recording : 0);
}

int QuestionableCondition(const InstrumentCondition &c)
{
    return (c.notConnected ? QuestionableBit::NotConnected : 0) |
           (c.reconnecting ? QuestionableBit::Reconnecting : 0) |
           (c.limitFailed ? QuestionableBit::LimitFailed : 0);
}

// For example, -113 falls in the first range and gives CommandError, while 0 and codes below -499
// set no bit.
int EventBitForError(int code)
{
    struct Range {
        int from, to, bit;
    };
    static constexpr Range ranges[] = {
        {-199, -100, EventBit::CommandError},
        {-299, -200, EventBit::ExecutionError},
        {-399, -300, EventBit::DeviceError},
        {-499, -400, EventBit::QueryError},
    };
    for (const Range &r : ranges) {
        if (code >= r.from && code <= r.to)
            return r.bit;
    }
    // The instrument's own errors (positive codes) are device errors.
    return code > 0 ? EventBit::DeviceError : 0;
}

void ScpiStatus::update(const InstrumentCondition &now)
{
    const auto latch = [](Register &r, int condition) {
        // Needs the old condition, so it runs before the assignment: going from 8 to 24 latches
        // 16, and falling bits latch nothing.
        r.event |= condition & ~r.condition;
        r.condition = condition;
    };
    latch(m_operation, OperationCondition(now));
    latch(m_questionable, QuestionableCondition(now));
}

int ScpiStatus::statusByte(bool errorsQueued) const
{
    int stb = 0;
    if (errorsQueued)
        stb |= StatusBit::ErrorQueue;
    if (m_questionable.event & m_questionable.enable)
        stb |= StatusBit::Questionable;
    if (m_esr & m_ese)
        stb |= StatusBit::EventSummary;
    if (m_operation.event & m_operation.enable)
        stb |= StatusBit::Operation;
    // Comes last because it tests the summary bits set above.
    if (stb & m_sre)
        stb |= StatusBit::ServiceRequest;
    return stb;
}

// Conditions stay, so one that still holds does not latch again until it has fallen and risen.
void ScpiStatus::clear()
{
    m_esr = 0;
    m_operation.event = 0;
    m_questionable.event = 0;
}

void ScpiStatus::preset()
{
    m_operation.enable = 0;
    m_questionable.enable = 0;
}

} // namespace QV
