#include "remote/ScpiConnection.h"

#include "remote/ScpiClient.h"
#include "remote/ScpiServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace QV {

ScpiConnection::ScpiConnection(QTcpSocket *socket, ScpiHub &hub, QObject *parent)
    : QObject(parent), m_socket(socket), m_client(new ScpiClient(hub, this))
{
    socket->setParent(this);
    // Qt stops reading from the kernel once this much waits, so a flood backs up to the sender.
    socket->setReadBufferSize(ScpiServer::kMaxLineBytes * 2);
    // Query and answer, like any instrument: no waiting for more bytes to fill a segment.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &ScpiConnection::pump);
    m_client->setBacklogged([this] { return m_socket->bytesToWrite() >= ScpiServer::kMaxOutputBacklog; });
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_socket->bytesToWrite() < ScpiServer::kMaxOutputBacklog / 2) {
            m_client->outputDrained();
            pumpLater();
        }
    });
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        m_closing = true;
        emit closed();
        deleteLater();
    });
    connect(m_client, &ScpiClient::output, this, [this](const QByteArray &bytes) {
        if (!m_closing)
            m_socket->write(bytes);
    });
    connect(m_client, &ScpiClient::lineFinished, this, [this] {
        // A finished answer leaves now, not on the next pass of the event loop.
        if (!m_closing)
            m_socket->flush();
        pumpLater();
    });
}

void ScpiConnection::pumpLater()
{
    if (m_pumpQueued || m_closing)
        return;
    m_pumpQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_pumpQueued = false;
        pump();
    });
}

bool ScpiConnection::takeLine(QByteArray &line)
{
    for (;;) {
        const qsizetype lf = m_input.indexOf('\n');
        if (lf >= 0) {
            if (lf > ScpiServer::kMaxLineBytes)
                return false;
            line = m_input.left(lf);
            m_input.remove(0, lf + 1);
            return true;
        }
        if (m_input.size() > ScpiServer::kMaxLineBytes)
            return false;
        const QByteArray more = m_socket->read(ScpiServer::kMaxLineBytes + 2 - m_input.size());
        if (more.isEmpty())
            return false;
        m_input.append(more);
    }
}

void ScpiConnection::dropOverlongLine()
{
    m_closing = true;
    m_client->errors().push(ScpiCode::SyntaxError,
                            QStringLiteral("line longer than %1 bytes").arg(ScpiServer::kMaxLineBytes));
    // The client is cut off; its last words say why.
    m_socket->write(ScpiErrorQueue::format(m_client->errors().pop()) + '\n');
    m_socket->disconnectFromHost();
    // A client that does not even read its last words must not keep its place for ever.
    QTimer::singleShot(5000, this, [this] { m_socket->abort(); });
}

void ScpiConnection::pump()
{
    if (m_closing)
        return;
    for (int lines = 0; lines < ScpiServer::kLinesPerTurn; ++lines) {
        if (!m_client->idle() || m_socket->bytesToWrite() >= ScpiServer::kMaxOutputBacklog)
            return;
        QByteArray line;
        if (!takeLine(line)) {
            if (m_input.size() > ScpiServer::kMaxLineBytes ||
                m_input.indexOf('\n') > ScpiServer::kMaxLineBytes)
                dropOverlongLine();
            return;
        }
        m_client->execute(line);
        if (m_closing)
            return;
    }
    // More may be waiting; let the other clients and the sweep have their turn first.
    pumpLater();
}

} // namespace QV
