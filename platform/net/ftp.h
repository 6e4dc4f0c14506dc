#pragma once

#include "platform/net/neterror.h"

#include <QString>

#include <functional>

namespace qnet {

// Called while a transfer runs: bytes received so far and the file size that
// the server announced (-1 while unknown), both counting a resumed part.
// Returning false stops the transfer.
using FtpProgress = std::function<bool(qint64 received, qint64 total)>;

struct FtpRequest
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    QString remotePath;          // relative to the login folder; a leading "/" is absolute
    QString localPath;           // the file to write
    // When set, the data goes into this file instead, after what it already
    // holds: the transfer resumes from its size (REST). It is kept when the
    // transfer fails or is cancelled, so that a later request can resume it,
    // and renamed over localPath once the whole file has arrived. A partial
    // file longer than the remote file is started afresh.
    QString partialPath;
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
    qint64 received = 0;         // bytes of this transfer
    qint64 resumedFrom = 0;      // bytes the partial file held before it

    bool ok() const { return error.ok(); }
};

// Downloads one file in binary mode over a passive data connection. The data is
// written beside the target and renamed over it only when the whole file has
// arrived, so a failed or cancelled transfer keeps an older file of that name
// intact; without partialPath it leaves no partial file either.
FtpResult ftpDownload(const FtpRequest &request);

} // namespace qnet
