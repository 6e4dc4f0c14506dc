/*
 * Opens a path with the desktop's handler for a local-file URL, unless a replacement function has
 * been set; that function then gets every call and its result.
 */
#include "updater/packageopener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

std::function<bool(const QString &)> &opener()
{
    // An empty function means the desktop handler is used.
    static std::function<bool(const QString &)> fn;
    return fn;
}

} // namespace

bool openPackage(const QString &path)
{
    if (opener())
        return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setPackageOpener(std::function<bool(const QString &)> fn)
{
    opener() = std::move(fn);
}
