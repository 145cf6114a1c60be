#include "app/CommandLine.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QV::CommandLineOptions options = QV::ParseCommandLine(QCoreApplication::arguments());
    if (options.help || !options.error.isEmpty()) {
        if (!options.error.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(options.error));
        std::fputs(qPrintable(QV::UsageText()), options.help ? stdout : stderr);
        return options.help ? 0 : 2;
    }
    QV::StartOptions start;
    start.portName = options.portName;
    QV::Form1 window(options.formArguments, start);
    window.show();

    if (!options.screenshotPath.isEmpty()) {
        const QString path = options.screenshotPath;
        QObject::connect(&window, &QV::Form1::sweepEnded, &window, [&window, path] {
            // One more pass so the chart's coalesced redraw of the markers lands in the grab.
            QTimer::singleShot(100, &window, [&window, path] {
                window.grab().save(path, "PNG");
                std::printf("%s\n", qPrintable(path));
                std::fflush(stdout);
                window.setExitHandler([](int code) { QApplication::exit(code); });
                QApplication::exit(0);
            });
        });
        QTimer::singleShot(0, &window, [&window] { window.SingleSweep_Click(); });
    }
    return app.exec();
}
