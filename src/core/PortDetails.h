#pragma once

#include <QString>

namespace QV {

// What the system reports about a serial port; empty fields when it reports nothing (a pty).
struct PortDetails {
    QString description;
    QString manufacturer;
    QString serialNumber;
};

} // namespace QV
