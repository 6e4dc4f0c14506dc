#pragma once

#include <QString>

namespace qsys {

// Shell folder numbers that callers pass to GetSpecialFolderPath.
enum SpecialFolder : int {
    CSIDL_DESKTOP = 0x0000,
    CSIDL_PERSONAL = 0x0005,
    CSIDL_DESKTOPDIRECTORY = 0x0010,
    CSIDL_APPDATA = 0x001a,
    CSIDL_LOCAL_APPDATA = 0x001c,
};

// The folder's path without a trailing separator, or an empty text for a
// folder number that has no counterpart here. The per-user application-data
// folders are the user's generic data location. With `canCreate` a missing
// folder is created.
QString GetSpecialFolderPath(int folder, bool canCreate = false);

// The program's per-user data folder: the application-data folder + "/Quarvel".
QString dataFolderPath();

} // namespace qsys
