#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The common call, read straight from the bytes a connection has received: a
// whole "POST <prefix><name> HTTP/1.1" request with a Content-Length body and
// only the plain headers a client sends (Host, Accept, User-Agent,
// Content-Type, Content-Length, Authorization, Connection). Anything else -- a
// request not yet complete, another method or version, a query, a header that
// changes how the request is read or answered (Transfer-Encoding, Expect,
// Accept-Encoding, Range, ...), a repeated header, a value that is not plain
// ASCII or that httplib would decode -- is left to httplib, which answers it
// as before. Serving a quick call leaves nothing behind to allocate per header.
struct QuickPost
{
    std::string_view name;          // what follows the prefix: [A-Za-z0-9_]+
    std::string_view body;
    std::string_view authorization; // the header's value, trimmed; empty when absent
    bool close = false;             // the client sent "Connection: close"
    size_t length = 0;              // bytes of the whole request, body included
};

// True when `in` begins with a whole request of that form whose body is at most
// `maxBody` bytes; fills `out` (views into `in`).
bool parseQuickPost(std::string_view in, std::string_view prefix, size_t maxBody, QuickPost *out);

// The status line and headers of a quick call's reply, as httplib writes them
// for a handler's reply: "Connection: close" when the connection ends after it,
// else its "Keep-Alive" line.
std::string quickReplyHead(int status, size_t contentLength, std::string_view contentType, bool close,
                           long keepAliveTimeoutSec, size_t keepAliveMaxCount);

// The reason phrase httplib gives `status`.
const char *httpReason(int status);
