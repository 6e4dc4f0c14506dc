#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace qui {

// Loads a Persian-capable font that the setup installs (Noto Sans Arabic, else
// Noto Naskh Arabic, with their bold faces) from the font folders and returns
// its family, to play the role of the system's UI font. Without such a font the
// application's default family comes back. `searchDirs` replaces the system's
// font folders (for tests).
QString loadPersianFont(const QStringList &searchDirs = {});

// The font folders searched by default.
QStringList fontSearchDirs();

// File name -> path of every font file below the folders (the first found wins).
QHash<QString, QString> fontFilesIn(const QStringList &dirs);

} // namespace qui
