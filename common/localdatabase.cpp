/*
 * Builds the local database connection parameters from the Local/ settings keys, with defaults for
 * host, port, database and timeout. The password is read only when a password file is named;
 * otherwise it stays empty.
 */
#include "common/localdatabase.h"

#include "common/errors.h"
#include "common/settings.h"

#include <QFile>

qmysql::ConnectParams localDatabaseParams()
{
    qmysql::ConnectParams p;
    p.host = Settings::value(QStringLiteral("Local/Host"), QStringLiteral("127.0.0.1"));
    p.port = Settings::intValue(QStringLiteral("Local/Port"), 3306);
    p.socket = Settings::value(QStringLiteral("Local/Socket"));
    p.user = Settings::value(QStringLiteral("Local/User"));
    p.database = Settings::value(QStringLiteral("Local/Database"), QStringLiteral("vuduvavu"));
    p.connectTimeoutSec = Settings::intValue(QStringLiteral("Local/ConnectTimeoutSec"), 5);
    const QString passwordFile = Settings::value(QStringLiteral("Local/PasswordFile"));
    if (!passwordFile.isEmpty()) {
        // The file's permissions are checked before it is opened, so a file that
        // Settings::checkPrivate rejects is never read.
        if (!Settings::checkPrivate(passwordFile))
            throw QuarvelError(QStringLiteral("The local database's password file must be readable by its owner only."));
        QFile f(passwordFile);
        if (!f.open(QIODevice::ReadOnly))
            throw QuarvelError(QStringLiteral("The local database's password file cannot be read."));
        // Only the first line counts, with the line end and any surrounding blanks trimmed.
        p.password = QString::fromUtf8(f.readLine()).trimmed();
    }
    return p;
}
