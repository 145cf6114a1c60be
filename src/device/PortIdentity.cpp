#include "device/PortIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace QV {

namespace {

// The device file behind a port name or path, symlinks followed; empty when it does not exist.
QString DeviceFile(const QString &portNameOrPath)
{
    const QString path =
        portNameOrPath.contains(QLatin1Char('/')) ? portNameOrPath : QStringLiteral("/dev/") + portNameOrPath;
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

QString StablePortPath(const QString &portNameOrPath, const QString &byIdDir)
{
    if (portNameOrPath.isEmpty())
        return portNameOrPath;
    const QString device = DeviceFile(portNameOrPath);
    if (device.isEmpty())
        return portNameOrPath;
    const QDir dir(byIdDir);
    const QString dirPath = dir.canonicalPath();
    if (dirPath.isEmpty())
        return portNameOrPath;
    // A link of the folder itself is already stable, also when another link names the same device.
    if (portNameOrPath.contains(QLatin1Char('/')) &&
        QFileInfo(QFileInfo(portNameOrPath).absolutePath()).canonicalFilePath() == dirPath)
        return portNameOrPath;
    // Sorted by name, so a device with several links always gets the same one.
    const QFileInfoList links =
        dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &link : links) {
        if (link.isSymLink() && link.canonicalFilePath() == device)
            return dir.absoluteFilePath(link.fileName());
    }
    return portNameOrPath;
}

PortDetails DescribePort(const QString &portNameOrPath)
{
    const QString device = DeviceFile(portNameOrPath);
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        const bool same =
            info.portName() == portNameOrPath || info.systemLocation() == portNameOrPath ||
            (!device.isEmpty() && QFileInfo(info.systemLocation()).canonicalFilePath() == device);
        if (same)
            return {info.description(), info.manufacturer(), info.serialNumber()};
    }
    return {};
}

} // namespace QV
