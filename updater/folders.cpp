/*
 * Creates a folder path one component at a time from the root with mkdir mode 0700, after making
 * the path absolute and cleaning it. An existing directory counts as success, an existing
 * non-directory gives ENOTDIR, and any other mkdir errno is returned.
 */
#include "updater/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

int makeFolderPath(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        // Folders that already exist keep their own mode; only new ones get 0700.
        if (::mkdir(native.constData(), 0700) == 0)
            continue;
        const int error = errno;
        struct stat st;
        if (error == EEXIST && ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        // For /a/b where /a is a regular file, mkdir fails with EEXIST, stat finds no directory,
        // and ENOTDIR is returned.
        return error == EEXIST ? ENOTDIR : error;
    }
    return 0;
}
