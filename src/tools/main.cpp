#include "RodeduVersion.h"
#include "tools/RecToolMain.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

int main(int argc, char **argv)
{
    // Only the picture needs fonts, and so a QGuiApplication; it draws into memory, never on a display.
    std::unique_ptr<QCoreApplication> app;
    if (QV::RecToolNeedsGui(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("rodedu-rec"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(QV::kApplicationVersion));
    return QV::RunRecTool(QCoreApplication::arguments());
}
