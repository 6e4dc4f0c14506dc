/*
 * Finds font files by name below the font folders, then registers the first preferred face that
 * loads, with its bold sibling, and returns that face's family. With no folders given,
 * loadPersianFont takes the file map from takeDefaultFontFiles and scans the default folders only
 * when that gives nothing. It waits on awaitFontSetup before touching the font database, and calls
 * startFontDatabaseRead once a face is registered.
 */
#include "platform/ui/persianfont.h"

#include "platform/ui/fontsetup.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QStandardPaths>

#include <optional>

namespace qui {

namespace {

// Regular faces in order of preference; each has a "-Bold" sibling.
const char *const kPreferred[] = {
    "NotoSansArabic-Regular.ttf",
    "NotoNaskhArabic-Regular.ttf",
    "NotoSansArabicUI-Regular.ttf",
    "NotoNaskhArabicUI-Regular.ttf",
};

QString defaultFamily()
{
    // QGuiApplication::font needs an application object; without one, a default-constructed QFont
    // supplies the family.
    return QGuiApplication::instance() ? QGuiApplication::font().family() : QFont().family();
}

} // namespace

QHash<QString, QString> fontFilesIn(const QStringList &dirs)
{
    QHash<QString, QString> files;
    for (const QString &dir : dirs) {
        QDirIterator it(dir, {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString path = it.next();
            // Files are keyed by name alone, so the first path met for a name, in folder order and
            // then iteration order, shadows later copies.
            const QString name = QFileInfo(path).fileName();
            if (!files.contains(name))
                files.insert(name, path);
        }
    }
    return files;
}

QStringList fontSearchDirs()
{
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &data : dataDirs)
        dirs << QDir(data).filePath(QStringLiteral("fonts"));
    // Duplicates are dropped before the existence check, and folders that do not exist are left
    // out.
    dirs.removeDuplicates();
    QStringList existing;
    for (const QString &d : std::as_const(dirs))
        if (QFileInfo(d).isDir())
            existing << d;
    return existing;
}

QString loadPersianFont(const QStringList &searchDirs)
{
    std::optional<QHash<QString, QString>> found;
    if (searchDirs.isEmpty())
        found = takeDefaultFontFiles();
    // A map from takeDefaultFontFiles is used as it is, even an empty one; only an absent map
    // leads to a folder scan.
    const QHash<QString, QString> files = found ? std::move(*found)
                                                : fontFilesIn(searchDirs.isEmpty() ? fontSearchDirs() : searchDirs);
    // The font database's first use needs the font configuration.
    awaitFontSetup();
    for (const char *preferred : kPreferred) {
        const QString regular = QString::fromLatin1(preferred);
        const auto found = files.constFind(regular);
        if (found == files.constEnd())
            continue;
        const int id = QFontDatabase::addApplicationFont(found.value());
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        // A file that fails to register or yields no family moves the search on to the next
        // preferred face.
        if (families.isEmpty())
            continue;
        QString bold = regular;
        bold.replace(QLatin1String("-Regular."), QLatin1String("-Bold."));
        const auto boldFile = files.constFind(bold);
        // The bold face is optional, and a failure to register it is ignored.
        if (boldFile != files.constEnd())
            QFontDatabase::addApplicationFont(boldFile.value());
        startFontDatabaseRead();
        return families.first();
    }
    return defaultFamily();
}

} // namespace qui
