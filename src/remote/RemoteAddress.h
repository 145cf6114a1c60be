#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

namespace QV {

// Where --remote serves: 127.0.0.1 unless an address is given.
struct RemoteAddress {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 0;
};

// Parses "[ADDR:]PORT" ("5025", "0.0.0.0:5025", "[::1]:5025"); port 0 lets the system choose.
// Without a value, *error says what is wrong with the text.
std::optional<RemoteAddress> ParseRemoteAddress(const QString &text, QString *error);

// The one-line warning for stderr when the address is reachable from other machines, else empty.
QString RemoteExposureWarning(const RemoteAddress &where);

} // namespace QV
