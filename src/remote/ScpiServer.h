#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpServer;

namespace QV {

class RemoteInstrument;
class ScpiHub;

// Serves remote clients over TCP, one line-based SCPI conversation each, as a view of the
// instrument. Lives on the instrument's thread (QtCore and QtNetwork only).
class ScpiServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxClients = 8;
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;
    // A client whose answers pile up beyond this is not read from until they drain.
    static constexpr qint64 kMaxOutputBacklog = 4 * 1024 * 1024;
    // Lines one client may run before the event loop gets its turn again.
    static constexpr int kLinesPerTurn = 32;

    explicit ScpiServer(RemoteInstrument &instrument, QObject *parent = nullptr);
    ~ScpiServer() override;

    // False, with a message naming the address and the reason, when the port cannot be served.
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 serverPort() const;
    int clientCount() const { return m_clients; }

signals:
    void clientCountChanged(int count);

private:
    void accept();

    ScpiHub *m_hub;
    QTcpServer *m_server;
    int m_clients = 0;
};

} // namespace QV
