#pragma once

#include "core/PortDetails.h"

#include <QString>

namespace QV {

// The path that finds the same analyzer again after it was replugged: the /dev/serial/by-id link
// that points at the port's device file when there is one, else portNameOrPath unchanged. A bare
// name ("ttyACM0") means the device file of that name in /dev; a path may be any symlink to it.
QString StablePortPath(const QString &portNameOrPath,
                       const QString &byIdDir = QStringLiteral("/dev/serial/by-id"));

// Looks the port up among the system's serial ports by name or by device file.
PortDetails DescribePort(const QString &portNameOrPath);

} // namespace QV
