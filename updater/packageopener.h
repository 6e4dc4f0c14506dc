#pragma once

#include <QString>

#include <functional>

// Opens the downloaded package with the desktop's handler for its kind, so
// that its installer runs. Tests replace the opener to record the call.
bool openPackage(const QString &path);
void setPackageOpener(std::function<bool(const QString &path)> opener);
