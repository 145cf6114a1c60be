#pragma once

#include <QMetaType>

#include <cstdint>
#include <vector>

namespace QV {

// One decoded item of a scan reply that matters to the trace, in arrival order.
struct ScanEvent {
    enum class Kind : std::uint8_t { SweepStart, Level, SweepEnd };

    Kind kind = Kind::Level;
    double level = 0.0; // dB; meaningful for Kind::Level only

    friend bool operator==(const ScanEvent &, const ScanEvent &) = default;
};

// The events decoded from one read of the port.
using ScanBatch = std::vector<ScanEvent>;

// Why a scan ended without its sweep end.
enum class ScanFailure {
    NotSent,  // the port cannot be opened or the write failed
    Silent,   // 5 s without any byte
    PortLost, // the far side went away, now or before; the link reconnects on its own
};

} // namespace QV

Q_DECLARE_METATYPE(QV::ScanBatch)
Q_DECLARE_METATYPE(QV::ScanFailure)
