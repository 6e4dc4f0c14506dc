#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace qui {

// The font configuration (fontconfig's settings and its lists of the fonts on
// the system) takes milliseconds to load, and the first text of a program
// needs it. startFontSetup() loads it on a worker; a later call does nothing.
// awaitFontSetup() returns once that load has finished (at once when none was
// started). Loading it twice is safe: the first one done is used. Beside it
// another worker lists the font files of the default font folders
// (fontFilesIn(fontSearchDirs())); takeDefaultFontFiles() gives that list
// once, waiting for it, and none when it was not started or was taken.
void startFontSetup();
void awaitFontSetup();
std::optional<QHash<QString, QString>> takeDefaultFontFiles();

// Qt reads its font database again on its first use after an application
// font was added; startFontDatabaseRead() has that read done on a worker at
// once, so that the first text finds it ready (or waits for the rest of it).
void startFontDatabaseRead();
// Returns once a read started above has finished.
void awaitFontDatabaseRead();

// Returns once every worker above has finished. Any application object calls
// it as it goes (a routine registered when the first worker starts), and so
// must a program that ends without destroying its application object.
void awaitFontWorkers();

} // namespace qui
