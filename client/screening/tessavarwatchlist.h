#pragma once

#include <QString>

// What the screening window and its dataset events read from the watch-list
// window: whether it is on screen and its membership string (every symbol of
// the list enclosed in commas, ",A,B,"). Both are safe while the watch-list
// window does not exist: it is not showing and its string is empty.
namespace tessavar {

bool watchListShowing();
QString watchListNamads();
// Writes the membership string; does nothing while the window does not exist.
void setWatchListNamads(const QString &namads);

// "," followed by each non-null symbol of the watch-list table and ",".
QString buildNamads();

// Whether a symbol is in a membership string.
bool isWatched(const QString &namads, const QString &namad);

} // namespace tessavar
