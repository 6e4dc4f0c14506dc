#pragma once

#include <QString>

// Creates `path` with every missing parent folder. Returns 0, or the errno of
// the creation that failed.
int makeFolderPath(const QString &path);
