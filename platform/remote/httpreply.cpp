/*
 * Parses an HTTP/1.x reply head and decodes the chunked transfer coding from byte views, doing no
 * I/O itself. parseReplyHead splits lines with nextLine, checks the status line, gathers
 * Content-Length, Transfer-Encoding and Connection, then picks the body framing and whether the
 * connection closes. ChunkDecoder is a state machine: readFraming consumes size lines, the line
 * end after chunk data and the trailers, and stops at chunk data, which the caller takes and
 * reports through tookData. Both refuse an unfinished head or line once it reaches kMaxHeadBytes,
 * so a stream without line ends is not buffered without bound.
 */
#include "platform/remote/httpreply.h"

#include "platform/json/hexdigit.h"
#include "platform/remote/asciicase.h"

#include <algorithm>
#include <cstring>

namespace qremote::http {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

using qjson::hexDigit;
using qremote::ascii::equalsLower;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view v)
{
    while (!v.empty() && isBlank(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && isBlank(v.back()))
        v.remove_suffix(1);
    return v;
}

// Calls `f` with each trimmed element of a comma-separated header value.
template<typename F>
void forEachToken(std::string_view list, F &&f)
{
    while (!list.empty()) {
        const size_t comma = list.find(',');
        f(trimmed(list.substr(0, comma)));
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
}

// The line of `in` that starts at *at, without its CRLF or LF; *at moves past
// it. False while the line has no end yet.
bool nextLine(std::string_view in, size_t *at, std::string_view *line)
{
    const size_t from = *at;
    // Searching starts only inside `in`; a start at its end finds nothing and is reported like a
    // line without its end.
    const void *lf = from < in.size() ? std::memchr(in.data() + from, '\n', in.size() - from) : nullptr;
    if (!lf)
        return false;
    size_t end = size_t(static_cast<const char *>(lf) - in.data());
    *at = end + 1;
    // The end > from guard keeps an empty "\n" line from looking at the previous line's last byte;
    // only a CR directly before the LF is dropped.
    if (end > from && in[end - 1] == '\r')
        --end;
    *line = in.substr(from, end - from);
    return true;
}

// "HTTP/1.x NNN[ reason]": the status and the minor version.
bool parseStatusLine(std::string_view line, int *status, int *minor)
{
    // Fixed positions: "HTTP/1.1 200 OK" gives minor 1 from index 7 and status 200 from indexes 9
    // to 11; a reason must follow after a space at index 12.
    if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || !isDigit(line[7]) || line[8] != ' ')
        return false;
    if (!isDigit(line[9]) || !isDigit(line[10]) || !isDigit(line[11]) || (line.size() > 12 && line[12] != ' '))
        return false;
    *minor = line[7] - '0';
    *status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    // Three digits that make 000 to 099 are refused.
    return *status >= 100;
}

bool parseLength(std::string_view v, std::uint64_t *length)
{
    // At most 18 decimal digits keeps n below 10^18, so the loop cannot overflow 64 bits; an empty
    // value is refused.
    if (v.empty() || v.size() > 18)
        return false;
    std::uint64_t n = 0;
    for (char c : v) {
        if (!isDigit(c))
            return false;
        n = n * 10 + std::uint64_t(c - '0');
    }
    *length = n;
    return true;
}

} // namespace

HeadResult parseReplyHead(std::string_view in, bool headRequest, ReplyHead *head, size_t *headBytes)
{
    // A stream that cannot be HTTP is told at once, not after a head's worth.
    constexpr std::string_view version = "HTTP/1.";
    // Only as much of "HTTP/1." as has arrived is compared: "HT" stays Incomplete, while "XY" is
    // Malformed at once.
    if (in.substr(0, version.size()) != version.substr(0, std::min(in.size(), version.size())))
        return HeadResult::Malformed;
    // Once kMaxHeadBytes bytes are buffered without a whole head, waiting for more is refused.
    const HeadResult incomplete = in.size() >= kMaxHeadBytes ? HeadResult::Malformed : HeadResult::Incomplete;

    size_t at = 0;
    std::string_view line;
    if (!nextLine(in, &at, &line))
        return incomplete;
    int status = 0;
    int minor = 0;
    if (!parseStatusLine(line, &status, &minor))
        return HeadResult::Malformed;

    bool close = false;
    bool keepAlive = false;
    bool coded = false;   // a Transfer-Encoding header
    bool chunked = false; // ... whose last coding is chunked
    bool hasLength = false;
    std::uint64_t length = 0;
    for (;;) {
        if (!nextLine(in, &at, &line))
            return incomplete;
        if (line.empty())
            break;
        // The continued header's extra text is ignored.
        if (isBlank(line.front()))
            continue; // an obsolete folded continuation of the header before
        const size_t colon = line.find(':');
        // A colon at 0 would be an empty header name.
        if (colon == std::string_view::npos || colon == 0)
            return HeadResult::Malformed;
        const std::string_view name = line.substr(0, colon);
        if (name.find_first_of(" \t") != std::string_view::npos)
            return HeadResult::Malformed;
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (equalsLower(name, "content-length")) {
            std::uint64_t n = 0;
            // Repeated Content-Length headers pass only when equal: 10 and 10 pass, 10 and 12 are
            // Malformed.
            if (!parseLength(value, &n) || (hasLength && n != length))
                return HeadResult::Malformed;
            hasLength = true;
            length = n;
        } else if (equalsLower(name, "transfer-encoding")) {
            forEachToken(value, [&](std::string_view coding) {
                if (!coding.empty()) {
                    coded = true;
                    // Each non-empty coding overwrites `chunked`, so only the last one counts:
                    // "chunked, gzip" leaves coded but not chunked, which frames the body to the
                    // close.
                    chunked = equalsLower(coding, "chunked");
                }
            });
        } else if (equalsLower(name, "connection")) {
            forEachToken(value, [&](std::string_view option) {
                // Options add up across all Connection headers; "close" wins over "keep-alive"
                // below.
                close |= equalsLower(option, "close");
                keepAlive |= equalsLower(option, "keep-alive");
            });
        }
    }
    // Even a complete head is refused when it, with its blank line, is longer than the limit.
    if (at > kMaxHeadBytes)
        return HeadResult::Malformed;

    ReplyHead h;
    h.status = status;
    // An HTTP/1.0 reply closes unless it asked for keep-alive.
    h.close = close || (minor == 0 && !keepAlive);
    // No-body cases win over every header, and Transfer-Encoding wins over Content-Length.
    if (headRequest || status < 200 || status == 204 || status == 304)
        h.framing = BodyFraming::None;
    else if (coded)
        h.framing = chunked ? BodyFraming::Chunked : BodyFraming::ToClose;
    else if (hasLength)
        h.framing = BodyFraming::Length;
    else
        h.framing = BodyFraming::ToClose;
    h.contentLength = h.framing == BodyFraming::Length ? length : 0;
    // A body that ends with the stream also ends the connection.
    if (h.framing == BodyFraming::ToClose)
        h.close = true;
    *head = h;
    *headBytes = at;
    return HeadResult::Done;
}

size_t ChunkDecoder::readFraming(std::string_view in)
{
    size_t at = 0;
    for (;;) {
        // Each case that makes progress breaks back into the loop; it returns only when it needs
        // more bytes, reaches data or ends.
        switch (m_state) {
        case State::Data:
        case State::Done:
        case State::Malformed:
            return at;
        case State::DataEnd:
            // The CRLF (or LF) after a chunk's data.
            if (at == in.size())
                return at;
            // A bare LF is taken; a CR as the last byte is left unconsumed for the next call.
            if (in[at] == '\n') {
                ++at;
            } else if (in[at] != '\r') {
                m_state = State::Malformed;
                return at;
            } else if (at + 1 == in.size()) {
                return at;
            } else if (in[at + 1] != '\n') {
                m_state = State::Malformed;
                return at;
            } else {
                at += 2;
            }
            m_state = State::Size;
            break;
        case State::Size: {
            // hex digits [blanks] [; extensions] CRLF
            if (at < in.size() && hexDigit(in[at]) < 0) {
                m_state = State::Malformed;
                return at;
            }
            size_t next = at;
            std::string_view line;
            if (!nextLine(in, &next, &line)) {
                if (in.size() - at >= kMaxHeadBytes)
                    m_state = State::Malformed;
                return at;
            }
            std::uint64_t size = 0;
            size_t digits = 0;
            for (; digits < line.size() && hexDigit(line[digits]) >= 0; ++digits)
                size = size * 16 + std::uint64_t(hexDigit(line[digits]));
            const std::string_view rest = trimmed(line.substr(digits));
            // Up to 15 hex digits (60 bits) cannot overflow; after the digits only blanks or a ";"
            // extension may follow. Example: "1a;x=y" gives a 26-byte chunk.
            if (digits == 0 || digits > 15 || (!rest.empty() && rest.front() != ';')) {
                m_state = State::Malformed;
                return at;
            }
            // `at` moves only past a valid line, so a refused line is not counted as taken.
            at = next;
            // A zero size marks the last chunk; the trailer section follows.
            if (size == 0) {
                m_state = State::Trailers;
                m_trailerBytes = 0;
            } else {
                m_state = State::Data;
                m_dataLeft = size;
            }
            break;
        }
        case State::Trailers: {
            // Header lines up to a blank line; their content is not needed.
            size_t next = at;
            std::string_view line;
            if (!nextLine(in, &next, &line)) {
                // The limit counts the earlier trailer lines plus the unfinished one.
                if (m_trailerBytes + (in.size() - at) >= kMaxHeadBytes)
                    m_state = State::Malformed;
                return at;
            }
            m_trailerBytes += next - at;
            at = next;
            if (m_trailerBytes > kMaxHeadBytes)
                m_state = State::Malformed;
            else if (line.empty())
                m_state = State::Done;
            break;
        }
        }
    }
}

void ChunkDecoder::tookData(std::uint64_t n)
{
    // Relies on n <= dataLeft(), so the count reaches exactly 0 with the chunk's last byte and the
    // decoder then expects the line end.
    m_dataLeft -= n;
    if (m_dataLeft == 0)
        m_state = State::DataEnd;
}

} // namespace qremote::http
