/*
 * Maps the shell folder numbers onto Qt's standard writable locations.
 */
#include "platform/sys/specialfolders.h"

#include <QDir>
#include <QStandardPaths>

namespace qsys {

QString GetSpecialFolderPath(int folder, bool canCreate)
{
    QStandardPaths::StandardLocation location;
    switch (folder) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        location = QStandardPaths::GenericDataLocation;
        break;
    case CSIDL_PERSONAL:
        location = QStandardPaths::DocumentsLocation;
        break;
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        location = QStandardPaths::DesktopLocation;
        break;
    default:
        return {};
    }
    QString path = QStandardPaths::writableLocation(location);
    // Trims trailing slashes but keeps a lone "/", so "/home/u/Documents/" becomes
    // "/home/u/Documents".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The folder is created only on request and only for a non-empty path.
    if (canCreate && !path.isEmpty())
        QDir().mkpath(path);
    return path;
}

QString dataFolderPath()
{
    return GetSpecialFolderPath(CSIDL_APPDATA, false) + QStringLiteral("/Quarvel");
}

} // namespace qsys
