#include "recording/RecordingTarget.h"

#include <QSqlError>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>

namespace QV {

QString RecordingTarget::displayName() const
{
    if (backend == RecordingBackend::Sqlite)
        return path;
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += user + QLatin1Char('@');
    text += host + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + database;
    if (!station.isEmpty())
        text += QStringLiteral("?station=") + station;
    return text;
}

std::optional<RecordingTarget> ParseRecordingTarget(const QString &text, QString *error)
{
    RecordingTarget target;
    if (!text.startsWith(QLatin1String("postgresql://")) && !text.startsWith(QLatin1String("postgres://"))) {
        if (text.isEmpty()) {
            if (error != nullptr)
                *error = QStringLiteral("no recording file named");
            return std::nullopt;
        }
        target.path = text;
        return target;
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString database = url.path().mid(1);
    if (!url.isValid() || url.host().isEmpty() || database.isEmpty() || database.contains(QLatin1Char('/'))) {
        if (error != nullptr)
            *error = QStringLiteral("expected postgresql://USER@HOST[:PORT]/DB[?station=NAME]");
        return std::nullopt;
    }
    target.backend = RecordingBackend::Postgres;
    target.user = url.userName(QUrl::FullyDecoded);
    target.password = url.password(QUrl::FullyDecoded);
    target.host = url.host();
    target.port = url.port(5432);
    target.database = database;
    const QUrlQuery query(url);
    target.station = query.queryItemValue(QStringLiteral("station"), QUrl::FullyDecoded);
    return target;
}

QString DefaultStation()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

std::optional<QSqlDatabase> OpenRecordingDatabase(const RecordingTarget &target, const QString &connection,
                                                  QString *error)
{
    const bool sqlite = target.backend == RecordingBackend::Sqlite;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), connection);
        if (sqlite) {
            db.setDatabaseName(target.path);
        } else {
            db.setHostName(target.host);
            db.setPort(target.port);
            db.setDatabaseName(target.database);
            db.setUserName(target.user);
            if (!target.password.isEmpty())
                db.setPassword(target.password);
            db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        }
        if (db.isValid() && db.open())
            return db;
        if (error != nullptr) {
            *error = db.isValid()
                         ? db.lastError().text()
                         : QStringLiteral("the Qt SQL driver %1 is not installed").arg(db.driverName());
            // libpq's messages never carry the password, but a stray URL might.
            if (!target.password.isEmpty())
                error->replace(target.password, QStringLiteral("***"));
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return std::nullopt;
}

} // namespace QV
