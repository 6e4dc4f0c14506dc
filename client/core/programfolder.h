#pragma once

#include <QString>

// The folder of the program's executable: the help guides and the updater lie
// there. Tests point it at a folder of their own.
QString programFolder();
// An empty folder restores the executable's folder.
void setProgramFolder(const QString &folder);
