/*
 * Hands port requests from the session to the device link. Probing, opening and closing are
 * refused while a sweep is going on; listing and describing ports are not.
 */
#include "session/Session.h"

#include "device/PortIdentity.h"

namespace QV {

QStringList Session::systemPortNames() const
{
    return device_ ? device_->systemPortNames() : QStringList();
}

// True says only that the request was handed on, not that a port answered; the callbacks carry the
// outcome.
bool Session::probePorts(const QStringList &names, AnalyzerLink::ProgressCallback progress,
                         AnalyzerLink::PortsCallback done)
{
    if (refuseWhileSweeping())
        return false;
    device_->probePorts(names, std::move(progress), std::move(done));
    return true;
}

bool Session::openPort(const QString &name, AnalyzerLink::OpenCallback done)
{
    if (refuseWhileSweeping())
        return false;
    device_->openPort(name, std::move(done));
    return true;
}

bool Session::closePort()
{
    if (refuseWhileSweeping())
        return false;
    device_->closePort();
    return true;
}

QString Session::stablePortPath(const QString &name)
{
    return StablePortPath(name);
}

PortDetails Session::describePort(const QString &name)
{
    return DescribePort(name);
}

} // namespace QV
