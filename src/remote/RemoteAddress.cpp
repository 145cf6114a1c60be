/*
 * Turns the text of --remote into an address and port, and words the warning for an address beyond
 * loopback. Parsing first splits the text into host and port, then checks the port, then the host,
 * and each failure leaves through fail(), which writes the message and returns nullopt. On success
 * *error is left untouched.
 */
#include "remote/RemoteAddress.h"

#include <algorithm>

namespace QV {
namespace {

std::optional<RemoteAddress> fail(QString *error, const QString &text)
{
    // Callers may pass null when they don't want the message.
    if (error)
        *error = text;
    return std::nullopt;
}

QString shown(const RemoteAddress &where)
{
    // IPv6 addresses contain colons themselves, so brackets keep the port apart, as in [::]:5025.
    const QString host = where.address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + where.address.toString() + QLatin1Char(']')
                             : where.address.toString();
    return host + QLatin1Char(':') + QString::number(where.port);
}

} // namespace

std::optional<RemoteAddress> ParseRemoteAddress(const QString &text, QString *error)
{
    const QString t = text.trimmed();
    QString host;
    // Text without a colon is a port alone; host then stays empty and the default loopback address
    // is kept.
    QString port = t;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1String("]:"));
        if (close < 0)
            return fail(error, QStringLiteral("--remote: \"%1\" is not [ADDRESS]:PORT").arg(text));
        // In "[::1]:5025" the "]:" is found at 4, so host is the 3 characters from 1, "::1", and
        // the port starts at 6.
        host = t.mid(1, close - 1);
        port = t.mid(close + 2);
    } else if (t.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = t.indexOf(QLatin1Char(':'));
        host = t.left(colon);
        port = t.mid(colon + 1);
    } else if (t.contains(QLatin1Char(':'))) {
        return fail(error, QStringLiteral("--remote: write an IPv6 address in brackets, as [::1]:5025"));
    }

    bool ok = false;
    const uint number = port.toUInt(&ok, 10);
    // toUInt accepts a leading plus sign, so that is refused separately. The upper bound makes the
    // cast to quint16 below lossless.
    if (!ok || number > 65535 || port.startsWith(QLatin1Char('+')))
        return fail(error, QStringLiteral("--remote: \"%1\" is not a port number (0 to 65535)").arg(port));

    RemoteAddress where;
    where.port = static_cast<quint16>(number);
    if (t.startsWith(QLatin1Char('[')) || t.contains(QLatin1Char(':'))) {
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
            where.address = QHostAddress(QHostAddress::LocalHost);
        } else if (!where.address.setAddress(host)) {
            return fail(error, QStringLiteral("--remote: \"%1\" is not an IP address").arg(host));
        }
        // An IPv4 address written in IPv6 form is served as the IPv4 address it names, so it is seen
        // as loopback when it is one and a listen on it means what it says.
        if (where.address.protocol() == QAbstractSocket::IPv6Protocol) {
            const Q_IPV6ADDR v6 = where.address.toIPv6Address();
            const bool mapped = std::all_of(v6.c, v6.c + 10, [](quint8 b) { return b == 0; }) &&
                                v6.c[10] == 0xFF && v6.c[11] == 0xFF;
            if (mapped)
                where.address = QHostAddress(where.address.toIPv4Address());
        }
    }
    return where;
}

QString RemoteExposureWarning(const RemoteAddress &where)
{
    if (where.address.isLoopback())
        return {};
    return QStringLiteral("Warning: remote control is served on %1; anyone who can reach it can control "
                          "the analyzer.")
        .arg(shown(where));
}

} // namespace QV
