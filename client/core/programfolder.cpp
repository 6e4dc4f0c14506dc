/*
 * Returns the folder set by a test when there is one, otherwise the executable's folder.
 */
#include "client/core/programfolder.h"

#include <QCoreApplication>

namespace {

QString &overrideFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString programFolder()
{
    // An empty string means no folder has been set.
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString &folder)
{
    overrideFolder() = folder;
}
