#pragma once

#include <QString>

namespace qnet {

// What went wrong in a network call. Callers decide what to show; `code` carries
// the transport's own number (a libcurl code, an errno) or the HTTP status.
enum class NetErrorKind {
    None,
    InvalidArgument,
    Resolve,      // host name not found
    Connect,      // refused, unreachable
    Timeout,
    Tls,          // handshake or certificate verification
    HttpStatus,   // the server answered with 4xx or 5xx
    Login,        // FTP login refused
    RemoteFile,   // FTP file missing or not readable
    LocalFile,    // the target file could not be written
    Protocol,     // an answer that does not follow the protocol
    Redirect,     // a redirect that the request's options refuse
    Cancelled,    // the progress callback asked to stop
    Other,
};

struct NetError
{
    NetErrorKind kind = NetErrorKind::None;
    int code = 0;
    QString message;

    bool ok() const { return kind == NetErrorKind::None; }
};

} // namespace qnet
