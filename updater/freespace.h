#pragma once

#include <QString>

#include <functional>

// The free space of the file system that holds a folder, and the folder where
// that file system is mounted (what names the "drive" in messages).
struct FreeSpace
{
    bool ok = false;
    int error = 0;          // errno when !ok
    QString mountPoint;
    quint64 freeBytes = 0;  // available to this user
};

FreeSpace freeSpaceOf(const QString &folder);

// Tests replace the system call; an empty function restores it.
void setFreeSpaceProbe(std::function<FreeSpace(const QString &folder)> probe);

// Free megabytes (free bytes / 1,048,576) written "0.#": at most one decimal,
// none when it is zero, a point as separator ("120.5", "150").
QString formatMegabytes(quint64 freeBytes);
