/*
 * Parses the common client call straight from a connection's received bytes and writes the head of
 * its reply, so such a call needs no allocation per header. parseQuickPost accepts only one strict
 * shape and returns false for anything else, leaving that request to the general HTTP handling.
 * The QuickPost it fills holds views into the input, which must outlive it. quickReplyHead uses
 * httpReason and the same header order as that handling.
 */
#include "server/quickpost.h"

#include "platform/remote/asciicase.h"

#include <charconv>

namespace {

constexpr std::string_view kEol = "\r\n";
constexpr size_t kMaxHead = 8192;

using qremote::ascii::equalsLower;

bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view v)
{
    while (!v.empty() && isSpaceOrTab(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && isSpaceOrTab(v.back()))
        v.remove_suffix(1);
    return v;
}

enum Header { Plain, ContentType, ContentLength, Authorization, Connection, Unknown };

Header headerOf(std::string_view name)
{
    if (equalsLower(name, "host") || equalsLower(name, "accept") || equalsLower(name, "user-agent"))
        return Plain;
    if (equalsLower(name, "content-type"))
        return ContentType;
    if (equalsLower(name, "content-length"))
        return ContentLength;
    if (equalsLower(name, "authorization"))
        return Authorization;
    if (equalsLower(name, "connection"))
        return Connection;
    return Unknown;
}

bool containsLower(std::string_view text, std::string_view lowerCase)
{
    for (size_t i = 0; i + lowerCase.size() <= text.size(); ++i) {
        if (equalsLower(text.substr(i, lowerCase.size()), lowerCase))
            return true;
    }
    return false;
}

} // namespace

bool parseQuickPost(std::string_view in, std::string_view prefix, size_t maxBody, QuickPost *out)
{
    // Only the first 8192 bytes are searched for the blank line, so a longer head is never taken
    // here; headEnd is where the CRLF ending the last header line starts.
    const size_t headEnd = in.substr(0, kMaxHead).find("\r\n\r\n");
    if (headEnd == std::string_view::npos)
        return false;
    // The head keeps the CRLF of its last line, so every header line below, the last one included,
    // ends in CRLF and find(kEol) finds it.
    std::string_view head = in.substr(0, headEnd + kEol.size());

    // The request line: POST <prefix><name> HTTP/1.1
    constexpr std::string_view post = "POST ";
    constexpr std::string_view version = " HTTP/1.1\r\n";
    // The path must begin with the prefix exactly, letter case included; a "?", "/" or any other
    // character after the name ends the name and then fails the version check.
    if (head.substr(0, post.size()) != post || head.substr(post.size(), prefix.size()) != prefix)
        return false;
    head.remove_prefix(post.size() + prefix.size());
    size_t nameLength = 0;
    while (nameLength < head.size() && isNameChar(head[nameLength]))
        ++nameLength;
    if (nameLength == 0 || head.substr(nameLength, version.size()) != version)
        return false;
    QuickPost p;
    p.name = head.substr(0, nameLength);
    head.remove_prefix(nameLength + version.size());

    // One flag per header kind before Unknown: Plain headers may repeat, the others only once, so
    // a second Content-Length or Authorization leaves the request to the general path.
    bool seen[Unknown] = {};
    bool haveLength = false;
    size_t contentLength = 0;
    while (!head.empty()) {
        const size_t eol = head.find(kEol);
        const std::string_view line = head.substr(0, eol);
        head.remove_prefix(eol + kEol.size());
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return false;
        const std::string_view name = line.substr(0, colon);
        for (char c : name) {
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
                return false;
        }
        const std::string_view value = trimmed(line.substr(colon + 1));
        for (char c : value) {
            // Plain printable ASCII only ('%' and '+' are what httplib's
            // decoding of header values could change).
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                return false;
            if (static_cast<unsigned char>(c) >= 0x7f || c == '%' || c == '+')
                return false;
        }
        const Header h = headerOf(name);
        if (h == Unknown)
            return false;
        if (h != Plain) {
            if (seen[h])
                return false;
            seen[h] = true;
        }
        switch (h) {
        case ContentType:
            if (containsLower(value, "multipart"))
                return false;
            break;
        case ContentLength: {
            // Twelve digits at most keep the value well within size_t; a sign, a blank inside the
            // value or trailing text fails. Example: "42" gives 42, while "4 2" and "+42" are
            // refused.
            if (value.empty() || value.size() > 12)
                return false;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), contentLength);
            if (r.ec != std::errc() || r.ptr != value.data() + value.size())
                return false;
            haveLength = true;
            break;
        }
        case Authorization:
            p.authorization = value;
            break;
        case Connection:
            // Only these three exact spellings pass; any other value, such as "Upgrade", leaves
            // the request to the general path.
            if (value == "close")
                p.close = true;
            else if (value != "keep-alive" && value != "Keep-Alive")
                return false;
            break;
        case Plain:
        case Unknown:
            break;
        }
    }
    // Content-Length is required: a request without it, or with a body larger than maxBody, is not
    // taken here.
    if (!haveLength || contentLength > maxBody)
        return false;
    // headEnd is the first byte of "\r\n\r\n", so the body starts 4 bytes on. Example: headEnd 100
    // gives bodyAt 104; with Content-Length 10 the input needs 114 bytes, and length 114 lets the
    // caller drop exactly this request and keep any bytes after it.
    const size_t bodyAt = headEnd + 2 * kEol.size();
    if (in.size() - bodyAt < contentLength)
        return false;
    p.body = in.substr(bodyAt, contentLength);
    p.length = bodyAt + contentLength;
    *out = p;
    return true;
}

const char *httpReason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 503: return "Service Unavailable";
    default: return "Internal Server Error";
    }
}

std::string quickReplyHead(int status, size_t contentLength, std::string_view contentType, bool close,
                           long keepAliveTimeoutSec, size_t keepAliveMaxCount)
{
    std::string out;
    out.reserve(160);
    out.append("HTTP/1.1 ");
    out.append(std::to_string(status));
    out.push_back(' ');
    out.append(httpReason(status));
    out.append(kEol);
    // httplib sends its headers sorted by name.
    if (close)
        out.append("Connection: close\r\n");
    out.append("Content-Length: ");
    out.append(std::to_string(contentLength));
    out.append("\r\nContent-Type: ");
    out.append(contentType);
    out.append(kEol);
    if (!close) {
        out.append("Keep-Alive: timeout=");
        out.append(std::to_string(keepAliveTimeoutSec));
        out.append(", max=");
        out.append(std::to_string(keepAliveMaxCount));
        out.append(kEol);
    }
    out.append(kEol);
    return out;
}
