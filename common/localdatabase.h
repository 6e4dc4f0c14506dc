#pragma once

#include "platform/mysql/connection.h"

// How the local database "vuduvavu" is reached: host, port or socket, user and
// database from the settings; the password from a file only its owner may read.
// Raises QuarvelError when that file is open to others or cannot be read.
qmysql::ConnectParams localDatabaseParams();
