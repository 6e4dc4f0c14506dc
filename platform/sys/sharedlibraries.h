#pragma once

#include <QString>
#include <QStringList>

namespace qsys {

// The file names (sonames) of the OpenSSL libraries that this build's TLS
// requests load, e.g. "libssl.so.3" and "libcrypto.so.3".
QStringList requiredOpenSslLibraries();

// Those of `sonames` that are neither loaded in this process nor loadable.
QStringList missingSharedLibraries(const QStringList &sonames);

// missingSharedLibraries(requiredOpenSslLibraries()).
QStringList missingOpenSslLibraries();

// The path of a loaded library with that file name, or an empty text.
QString loadedLibraryPath(const QString &soname);

} // namespace qsys
