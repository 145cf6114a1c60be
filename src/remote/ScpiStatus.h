#pragma once

#include "remote/RemoteInstrument.h"

#include <cstdint>
#include <utility>

namespace QV {

// The bits of the standard event status register (*ESR?).
namespace EventBit {
inline constexpr int OperationComplete = 1 << 0;
inline constexpr int QueryError = 1 << 2;
inline constexpr int DeviceError = 1 << 3;
inline constexpr int ExecutionError = 1 << 4;
inline constexpr int CommandError = 1 << 5;
} // namespace EventBit

// The bits of :STATus:OPERation and :STATus:QUEStionable (condition and event alike).
namespace OperationBit {
inline constexpr int Sweeping = 1 << 3;
inline constexpr int Measuring = 1 << 4;
inline constexpr int Recording = 1 << 8;
} // namespace OperationBit
namespace QuestionableBit {
inline constexpr int NotConnected = 1 << 9;
inline constexpr int Reconnecting = 1 << 10;
inline constexpr int LimitFailed = 1 << 11;
} // namespace QuestionableBit

// The bits of the status byte (*STB?).
namespace StatusBit {
inline constexpr int ErrorQueue = 1 << 2;
inline constexpr int Questionable = 1 << 3;
inline constexpr int EventSummary = 1 << 5;
inline constexpr int ServiceRequest = 1 << 6;
inline constexpr int Operation = 1 << 7;
} // namespace StatusBit

int OperationCondition(const InstrumentCondition &c);
int QuestionableCondition(const InstrumentCondition &c);
// The event status bit an error code sets: -1xx command, -2xx execution, -3xx device, -4xx query.
int EventBitForError(int code);

// One client's status registers. Events latch the condition bits that rose; reading an event
// register clears it.
class ScpiStatus {
public:
    struct Register {
        int condition = 0;
        int event = 0;
        int enable = 0;
    };

    void setEvent(int bits) { m_esr |= bits; }
    int takeEvents() { return std::exchange(m_esr, 0); }
    int events() const { return m_esr; }
    int eventEnable() const { return m_ese; }
    void setEventEnable(int mask) { m_ese = mask & 0xff; }
    int serviceEnable() const { return m_sre; }
    // Bit 6 cannot be enabled: it is the request itself.
    void setServiceEnable(int mask) { m_sre = mask & 0xbf; }

    // Latches the bits that rose since the last call.
    void update(const InstrumentCondition &now);
    Register &operation() { return m_operation; }
    Register &questionable() { return m_questionable; }

    // *STB?: the summaries, errorsQueued for the error queue, and the request bit.
    int statusByte(bool errorsQueued) const;
    // *CLS: events and the event register, not the enable masks.
    void clear();
    // :STATus:PRESet: the enable masks of the SCPI registers.
    void preset();

private:
    int m_esr = 0;
    int m_ese = 0;
    int m_sre = 0;
    Register m_operation;
    Register m_questionable;
};

} // namespace QV
