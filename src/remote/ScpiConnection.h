#pragma once

#include <QByteArray>
#include <QObject>

class QTcpSocket;

namespace QV {

class ScpiClient;
class ScpiHub;

// One remote client's socket: assembles lines, hands them to its ScpiClient one at a time and
// writes the answers back, keeping both its input and its output backlog bounded.
class ScpiConnection : public QObject {
    Q_OBJECT
public:
    ScpiConnection(QTcpSocket *socket, ScpiHub &hub, QObject *parent = nullptr);

signals:
    void closed();

private:
    void pump();
    void pumpLater();
    bool takeLine(QByteArray &line);
    void dropOverlongLine();

    QTcpSocket *m_socket;
    ScpiClient *m_client;
    QByteArray m_input;
    bool m_pumpQueued = false;
    bool m_closing = false;
};

} // namespace QV
