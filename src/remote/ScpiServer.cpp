/*
 * Accepts TCP clients and wraps each socket in a ScpiConnection, which this server owns and which
 * is given the one hub shared by its clients. After listen() has opened the port, accept() runs on
 * new connections and raises the client count. A connection lowers the count again when it reports
 * that it is closed, and both changes are announced.
 */
#include "remote/ScpiServer.h"

#include "remote/ScpiClient.h"
#include "remote/ScpiConnection.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace QV {

ScpiServer::ScpiServer(RemoteInstrument &instrument, QObject *parent)
    : QObject(parent), m_hub(new ScpiHub(instrument, this)), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ScpiServer::accept);
}

ScpiServer::~ScpiServer()
{
    // The connections' clients unregister from the hub, so they go first.
    const auto connections = findChildren<ScpiConnection *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(connections);
}

bool ScpiServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (m_server->listen(address, port))
        return true;
    if (error) {
        const QString where = address.protocol() == QAbstractSocket::IPv6Protocol
                                  ? QStringLiteral("[%1]:%2").arg(address.toString()).arg(port)
                                  : QStringLiteral("%1:%2").arg(address.toString()).arg(port);
        *error = QStringLiteral("Cannot serve remote control on %1: %2").arg(where, m_server->errorString());
    }
    return false;
}

quint16 ScpiServer::serverPort() const
{
    return m_server->serverPort();
}

void ScpiServer::accept()
{
    // One signal may stand for several pending sockets, so the loop drains the queue. With eight
    // clients connected, a ninth is aborted at once.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_clients >= kMaxClients) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *connection = new ScpiConnection(socket, *m_hub, this);
        ++m_clients;
        connect(connection, &ScpiConnection::closed, this, [this] {
            --m_clients;
            emit clientCountChanged(m_clients);
        });
        emit clientCountChanged(m_clients);
    }
}

} // namespace QV
