#include "app/CommandLine.h"
#include "device/DeviceLink.h"
#include "ui/Form1.h"
#include "ui/MessagePresenter.h"
#include "ui/SpectrumChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kScreenshotTimeoutMs = 20'000;

// The demo switches run without anyone at the screen: messages go to stderr instead of modal
// boxes, and a port that does not answer opens no dialog.
void runHeadless()
{
    QV::MessagePresenter::setDefaultSink([](const QV::DeviceMessage &m) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(m.caption), qPrintable(m.text));
    });
    QV::Form1::setDefaultPortDialog([](QV::Form1 &) {});
}

int writeSettings(const QV::CommandLineOptions &options)
{
    QV::StartOptions start;
    start.portName = options.portName;
    QV::Form1 window(options.formArguments, start);
    window.WriteConfiguration(options.writeSettingsPath, options.portName);
    return 0;
}

// Presses "Single" once the window is shown and connected, and grabs the window once the sweep
// has ended with its markers drawn.
void armScreenshot(QV::Form1 &window, const QString &path)
{
    auto *clock = new QElapsedTimer;
    clock->start();
    auto press = [&window] { window.SingleSweep_Click(); };
    QObject::connect(&window, &QV::Form1::sweepEnded, &window, [&window, path, clock, press] {
        if (window.chart()->markerLabels().isEmpty() && clock->elapsed() < kScreenshotTimeoutMs) {
            QTimer::singleShot(0, &window, press);
            return;
        }
        // One more pass so the chart's coalesced redraw of the markers lands in the grab.
        QTimer::singleShot(100, &window, [&window, path] {
            if (!window.grab().save(path, "PNG")) {
                std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
                QApplication::exit(1);
                return;
            }
            std::printf("%s\n", qPrintable(path));
            std::fflush(stdout);
            QApplication::exit(0);
        });
    });
    QTimer::singleShot(kScreenshotTimeoutMs, &window, [] {
        std::fputs("No sweep with markers within 20 s; no screenshot taken\n", stderr);
        QApplication::exit(1);
    });
    QTimer::singleShot(0, &window, [&window, press] {
        if (window.device().isOpen())
            return press();
        auto *once = new QMetaObject::Connection;
        *once = QObject::connect(&window.device(), &QV::DeviceLink::openChanged, &window,
                                 [once, press](bool open) {
                                     if (!open)
                                         return;
                                     QObject::disconnect(*once);
                                     delete once;
                                     press();
                                 });
    });
}

} // namespace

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
    if (!options.writeSettingsPath.isEmpty() || !options.screenshotPath.isEmpty())
        runHeadless();
    if (!options.writeSettingsPath.isEmpty())
        return writeSettings(options);

    QV::StartOptions start;
    start.portName = options.portName;
    QV::Form1 window(options.formArguments, start);
    window.show();
    if (!options.screenshotPath.isEmpty())
        armScreenshot(window, options.screenshotPath);
    // The screenshot run ends through QApplication::exit, never through Exit or close, so the
    // last-settings file stays as it was.
    return app.exec();
}
