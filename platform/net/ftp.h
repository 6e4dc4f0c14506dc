#pragma once

#include "platform/net/neterror.h"

#include <QString>

#include <functional>

namespace qnet {

// Called while a transfer runs: bytes received so far and the file size that
// the server announced (-1 while unknown). Returning false stops the transfer.
using FtpProgress = std::function<bool(qint64 received, qint64 total)>;

struct FtpRequest
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    QString remotePath;          // relative to the login folder; a leading "/" is absolute
    QString localPath;           // the file to write
    int connectTimeoutMs = 15000;
    int timeoutMs = 0;           // whole transfer; 0 waits without limit
    int stallTimeoutSec = 60;    // give up when nothing arrives for this long
    bool requireTls = false;     // explicit FTPS (AUTH TLS) for control and data
    QString caFile;
    FtpProgress progress;
};

struct FtpResult
{
    NetError error;
    qint64 remoteSize = -1;      // the server's SIZE answer, -1 when it gave none
    qint64 received = 0;

    bool ok() const { return error.ok(); }
};

// Downloads one file in binary mode over a passive data connection. The data is
// written beside the target and renamed over it only when the whole file has
// arrived, so a failed or cancelled transfer leaves no partial file and keeps an
// older file of that name intact.
FtpResult ftpDownload(const FtpRequest &request);

} // namespace qnet
