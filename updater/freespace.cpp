/*
 * Reports a folder's free space and mount point through statvfs, unless a probe set with
 * setFreeSpaceProbe() answers instead, which lets tests fake any result. The mount point is found
 * by walking up parent folders while the device number stays the same. formatMegabytes() turns a
 * byte count into mebibytes for display.
 */
#include "updater/freespace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

std::function<FreeSpace(const QString &)> &probe()
{
    // Empty until setFreeSpaceProbe() is called; setting an empty function brings back the real
    // statvfs path.
    static std::function<FreeSpace(const QString &)> fn;
    return fn;
}

// The highest ancestor of `path` on the same device: where it is mounted.
QString mountPointOf(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    struct stat st;
    if (::stat(QFile::encodeName(current).constData(), &st) != 0)
        return current;
    const dev_t device = st.st_dev;
    for (;;) {
        const QString parent = QFileInfo(current).absolutePath();
        // The root is its own parent, so the walk ends there at the latest.
        if (parent == current)
            return current;
        struct stat up;
        // A parent that cannot be stat'ed also ends the walk.
        if (::stat(QFile::encodeName(parent).constData(), &up) != 0 || up.st_dev != device)
            return current;
        current = parent;
    }
}

} // namespace

FreeSpace freeSpaceOf(const QString &folder)
{
    if (probe())
        return probe()(folder);
    FreeSpace space;
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) {
        space.error = errno;
        // On failure ok is not set to true, and the folder itself is given as the mount point.
        space.mountPoint = folder;
        return space;
    }
    space.ok = true;
    // f_bavail counts the blocks available to unprivileged users, in units of f_frsize.
    space.freeBytes = quint64(fs.f_bavail) * quint64(fs.f_frsize);
    space.mountPoint = mountPointOf(folder);
    return space;
}

void setFreeSpaceProbe(std::function<FreeSpace(const QString &)> fn)
{
    probe() = std::move(fn);
}

QString formatMegabytes(quint64 freeBytes)
{
    const double megabytes = double(freeBytes) / 1048576.0;
    // The C locale keeps '.' as the separator; 1572864 bytes gives "1.5", and 2097152 gives "2.0",
    // trimmed to "2".
    QString text = QLocale::c().toString(megabytes, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}
