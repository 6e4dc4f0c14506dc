/*
 * Finds which shared libraries, named by file name, are missing. A library counts as present if it
 * is already mapped into the process, found by walking the loaded objects, or if the dynamic
 * loader can open it now.
 */
#include "platform/sys/sharedlibraries.h"

#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>

namespace qsys {

namespace {

struct Search
{
    QString soname;
    QString path;
};

int visit(dl_phdr_info *info, size_t, void *data)
{
    auto *search = static_cast<Search *>(data);
    // Objects without a name, such as the main program, are skipped. Returning 1 stops the walk at
    // the first match, which is compared by file name alone.
    if (!info->dlpi_name || !*info->dlpi_name)
        return 0;
    const QString path = QString::fromLocal8Bit(info->dlpi_name);
    if (QFileInfo(path).fileName() == search->soname) {
        search->path = path;
        return 1;
    }
    return 0;
}

bool loadable(const QString &soname)
{
    const QByteArray name = soname.toLocal8Bit();
    // The library is opened privately and closed again at once; only whether the loader finds it
    // matters.
    void *handle = dlopen(name.constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

} // namespace

QStringList requiredOpenSslLibraries()
{
    return {QStringLiteral(QUARVEL_OPENSSL_SSL), QStringLiteral(QUARVEL_OPENSSL_CRYPTO)};
}

QString loadedLibraryPath(const QString &soname)
{
    Search search{soname, {}};
    dl_iterate_phdr(visit, &search);
    return search.path;
}

QStringList missingSharedLibraries(const QStringList &sonames)
{
    QStringList missing;
    for (const QString &soname : sonames) {
        if (soname.contains(QLatin1Char('/')) || soname.isEmpty()) {
            missing << soname; // only plain file names are looked up
            continue;
        }
        if (loadedLibraryPath(soname).isEmpty() && !loadable(soname))
            missing << soname;
    }
    return missing;
}

QStringList missingOpenSslLibraries()
{
    return missingSharedLibraries(requiredOpenSslLibraries());
}

} // namespace qsys
