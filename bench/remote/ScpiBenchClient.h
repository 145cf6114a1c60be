/*
 * A blocking SCPI client over TCP: ask() sends one line, then answer() collects bytes in a buffer
 * until a whole reply is there. Bytes beyond that reply stay buffered for the next call, so
 * queries and answers must be paired in order.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

namespace QV::bench {

// A remote client with blocking reads, as a measuring script would be.
struct ScpiBenchClient {
    explicit ScpiBenchClient(int timeoutMs) : timeoutMs(timeoutMs) {}

    bool open(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(timeoutMs);
    }
    // One answer line, or one definite-length block and its LF; empty on a timeout.
    QByteArray answer()
    {
        for (;;) {
            // A lone '#' falls through to the line search, then waits for more.
            if (buffer.startsWith('#') && buffer.size() >= 2) {
                const int digits = buffer[1] - '0';
                if (buffer.size() >= 2 + digits) {
                    // For "#6400000", 2 + 6 + 400000 + 1 gives 400009 bytes. Counting them matters
                    // because binary data may itself contain LF.
                    const qsizetype total = 2 + digits + buffer.mid(2, digits).toLongLong() + 1;
                    if (buffer.size() >= total) {
                        QByteArray out = buffer.left(total);
                        buffer.remove(0, total);
                        return out;
                    }
                }
            } else if (const qsizetype lf = buffer.indexOf('\n'); lf >= 0) {
                QByteArray out = buffer.left(lf + 1);
                buffer.remove(0, lf + 1);
                return out;
            }
            // The timeout applies to each wait, not to the whole answer.
            if (!socket.waitForReadyRead(timeoutMs))
                return {};
            buffer += socket.readAll();
        }
    }
    QByteArray ask(const QByteArray &query)
    {
        socket.write(query + '\n');
        socket.flush();
        return answer();
    }

    int timeoutMs;
    QTcpSocket socket;
    QByteArray buffer;
};

} // namespace QV::bench
