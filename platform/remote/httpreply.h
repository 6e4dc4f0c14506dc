#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Reading an HTTP/1.x reply from bytes, without any I/O: the head (status
// line and the headers that frame the body) and the chunked transfer coding.
// The transport (httpclient.h) feeds them what it receives.
namespace qremote::http {

// A head longer than this is refused (the server's own heads are about 150 bytes).
constexpr size_t kMaxHeadBytes = 64 * 1024;

// How the body of a reply ends.
enum class BodyFraming {
    None,    // no body: a HEAD request's reply, 1xx, 204, 304
    Length,  // Content-Length bytes
    Chunked, // Transfer-Encoding: chunked
    ToClose, // the bytes up to the end of the stream
};

struct ReplyHead
{
    int status = 0;
    BodyFraming framing = BodyFraming::ToClose;
    std::uint64_t contentLength = 0; // with BodyFraming::Length
    bool close = false;              // the server closes the connection after this reply
};

enum class HeadResult { Incomplete, Done, Malformed };

// Reads the head at the start of `in`: Done with *head and *headBytes (the
// head and its blank line) once the whole head is there, Incomplete while it is
// not, Malformed for a bad status line, a bad header line or a bad
// Content-Length. `headRequest`: the reply answers a HEAD request (no body,
// whatever its headers say). Header names match in any letter case; lines may
// end in CRLF or a bare LF.
HeadResult parseReplyHead(std::string_view in, bool headRequest, ReplyHead *head, size_t *headBytes);

// The chunked transfer coding, fed in pieces of any size: the size lines (with
// any extensions), the data of each chunk, the CRLF after it, and the trailer
// section after the last chunk.
class ChunkDecoder
{
public:
    enum class State { Size, Data, DataEnd, Trailers, Done, Malformed };

    State state() const { return m_state; }
    // The bytes of the current chunk still to come (in State::Data).
    std::uint64_t dataLeft() const { return m_dataLeft; }

    // Reads framing from `in` (in any state but Data, Done and Malformed) up
    // to the next chunk data, the end or a line that is not complete yet;
    // returns the bytes it took. A line that is not complete stays for the
    // next call, with more bytes after it.
    size_t readFraming(std::string_view in);
    // `n` bytes of the current chunk's data were taken (n <= dataLeft()).
    void tookData(std::uint64_t n);

private:
    State m_state = State::Size;
    std::uint64_t m_dataLeft = 0;
    size_t m_trailerBytes = 0;
};

} // namespace qremote::http
