// Serves a FakeInstrument to remote clients so that scripts can talk to it: prints the chosen
// port as a line of its own on stdout, then serves until it is killed.
//   remote_test_host [--remote [ADDR:]PORT] [--sweep-ms N]
#include "FakeInstrument.h"
#include "remote/RemoteAddress.h"
#include "remote/ScpiServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString where = QStringLiteral("0");
    int sweepMs = 20;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--remote"))
            where = args[i + 1];
        else if (args[i] == QLatin1String("--sweep-ms"))
            sweepMs = args[i + 1].toInt();
    }
    QString error;
    const auto address = QV::ParseRemoteAddress(where, &error);
    if (!address) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    if (const QString warning = QV::RemoteExposureWarning(*address); !warning.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(warning));

    QV::FakeInstrument fake;
    fake.sweepMs = sweepMs;
    QV::ScpiServer server(fake);
    if (!server.listen(address->address, address->port, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%u\n", server.serverPort());
    std::fflush(stdout);
    // A host whose script died without killing it must not stay behind.
    QTimer::singleShot(10 * 60 * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
