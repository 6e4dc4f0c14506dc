/*
 * Tests the client's HTTP reply reading: parseReplyHead and ChunkDecoder. parseReplyHead turns a
 * reply head into a status, a body framing, a content length and a close flag, or reports it
 * Incomplete or Malformed. ChunkDecoder is a state machine for chunked bodies. The head tests feed
 * whole heads, every prefix of a head, and heads around kMaxHeadBytes. The chunk tests drive the
 * decoder through decodeChunked, which alternates readFraming on buffered bytes with tookData for
 * chunk data, over streams split at each byte position.
 */
#include "platform/remote/httpreply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using qremote::http::BodyFraming;
using qremote::http::ChunkDecoder;
using qremote::http::HeadResult;
using qremote::http::ReplyHead;
using qremote::http::parseReplyHead;

// Each case gives a head and whether it answers a HEAD request. The cases show several rules.
// Framing is Chunked only when chunked is the last transfer coding; "chunked, gzip" reads to
// close. Chunked wins over Content-Length. A head with neither reads to close. HTTP/1.0 closes
// unless Keep-Alive is given. A HEAD reply, 100, 204 and 304 have no body. Repeated equal lengths
// pass; differing ones are Malformed.
TEST(HttpReplyHead, WhatAHeadSaysOfItsBody)
{
    struct Case
    {
        const char *head;
        bool headRequest;
        HeadResult result;
        int status;
        BodyFraming framing;
        std::uint64_t length;
        bool close;
    };
    // Short names keep each table row on one line. Malformed rows give only the first three
    // fields, and the loop skips the rest for any result but Done.
    constexpr auto L = BodyFraming::Length, C = BodyFraming::Chunked, T = BodyFraming::ToClose, N = BodyFraming::None;
    constexpr auto Done = HeadResult::Done, Bad = HeadResult::Malformed;
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 27\r\n\r\n", false, Done, 200, L, 27, false},
        {"HTTP/1.1 403 Forbidden\r\ncontent-length:  5 \r\n\r\n", false, Done, 403, L, 5, false},
        {"HTTP/1.1 200\r\nCONTENT-LENGTH: 0\r\n\r\n", false, Done, 200, L, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", false, Done, 200, C, 0, false},
        {"HTTP/1.1 200 OK\r\ntransfer-ENCODING: Chunked\r\nContent-Length: 9\r\n\r\n", false, Done, 200, C, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", false, Done, 200, C, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n", false, Done, 200, T, 0, true},
        {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n", false, Done, 200, T, 0, true},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 3\r\n\r\n", false, Done, 200, L, 3, true},
        {"HTTP/1.1 200 OK\r\nconnection: Upgrade, CLOSE\r\nContent-Length: 3\r\n\r\n", false, Done, 200, L, 3, true},
        {"HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 3\r\n\r\n", false, Done, 200, L, 3, false},
        {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n", false, Done, 200, L, 3, true},
        {"HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 3\r\n\r\n", false, Done, 200, L, 3, false},
        {"HTTP/1.1 200 OK\nContent-Length: 4\n\n", false, Done, 200, L, 4, false},
        {"HTTP/1.1 200 OK\r\nX-Folded: a\r\n b\r\nContent-Length: 4\r\n\r\n", false, Done, 200, L, 4, false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 4\r\n\r\n", false, Done, 200, L, 4, false},
        // No body, whatever the headers say.
        {"HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n", true, Done, 200, N, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true, Done, 200, N, 0, false},
        {"HTTP/1.1 100 Continue\r\n\r\n", false, Done, 100, N, 0, false},
        {"HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n", false, Done, 204, N, 0, false},
        {"HTTP/1.1 304 Not Modified\r\n\r\n", false, Done, 304, N, 0, false},
        // Not a head to read a body by.
        {"HTTP/1.1 2x0 OK\r\n\r\n", false, Bad},
        {"HTTP/1.1 200OK\r\n\r\n", false, Bad},
        {"HTTP/1.1 20 OK\r\n\r\n", false, Bad},
        {"HTTP/2 200\r\n\r\n", false, Bad},
        {"HTTP/2.0 200 OK\r\n\r\n", false, Bad},
        {"SSH-2.0-OpenSSH_9.2\r\n", false, Bad},
        {"http/1.1 200 OK\r\n\r\n", false, Bad},
        {"HTTP/1.1 200 OK\r\nno colon here\r\n\r\n", false, Bad},
        {"HTTP/1.1 200 OK\r\n: empty name\r\n\r\n", false, Bad},
        {"HTTP/1.1 200 OK\r\nContent-Length : 4\r\n\r\n", false, Bad},
        {"HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\n", false, Bad},
        {"HTTP/1.1 200 OK\r\nContent-Length: 4x\r\n\r\n", false, Bad},
        {"HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n", false, Bad},
        {"HTTP/1.1 200 OK\r\nContent-Length: 1234567890123456789\r\n\r\n", false, Bad},
        {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\n", false, Bad},
    };
    for (const Case &c : cases) {
        const std::string text = c.head;
        ReplyHead head;
        size_t bytes = 0;
        // Bytes of the body after the head are not the head's.
        const HeadResult r = parseReplyHead(text + "{\"result\":1}", c.headRequest, &head, &bytes);
        ASSERT_EQ(r, c.result) << c.head;
        if (r != HeadResult::Done)
            continue;
        // bytes counts only the head, through its blank line. For the first case it is the head's
        // length, not that plus the 12 bytes of the appended JSON.
        EXPECT_EQ(bytes, text.size()) << c.head;
        EXPECT_EQ(head.status, c.status) << c.head;
        EXPECT_EQ(head.framing, c.framing) << c.head;
        EXPECT_EQ(head.contentLength, c.length) << c.head;
        EXPECT_EQ(head.close, c.close) << c.head;
    }
}

// A head that has not arrived whole is waited for, never taken as malformed
// or as done, however it is cut.
TEST(HttpReplyHead, EveryCutOfAHeadWaitsForTheRest)
{
    // Every prefix, from empty to one byte short of the blank line's end, must give Incomplete.
    // This covers a CRLF head with a close, an LF-only 100 head and a chunked head.
    for (const std::string text : {"HTTP/1.1 200 OK\r\nContent-Length: 27\r\nConnection: close\r\n\r\n",
                                   "HTTP/1.0 100 Continue\n\n", "HTTP/1.1 200\r\nTransfer-Encoding: chunked\r\n\r\n"}) {
        for (size_t cut = 0; cut < text.size(); ++cut) {
            ReplyHead head;
            size_t bytes = 0;
            EXPECT_EQ(parseReplyHead(std::string_view(text).substr(0, cut), false, &head, &bytes),
                      HeadResult::Incomplete)
                << cut << " of " << text;
        }
    }
}

TEST(HttpReplyHead, AHeadBeyondTheLimitIsRefused)
{
    const std::string start = "HTTP/1.1 200 OK\r\nX-Padding: ";
    // The padding alone is longer than kMaxHeadBytes, so the parser must refuse the text before it
    // has seen the head's end rather than keep waiting.
    std::string text = start + std::string(qremote::http::kMaxHeadBytes, 'x');
    ReplyHead head;
    size_t bytes = 0;
    EXPECT_EQ(parseReplyHead(text, false, &head, &bytes), HeadResult::Malformed) << "without its end";
    text += "\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(parseReplyHead(text, false, &head, &bytes), HeadResult::Malformed) << "with its end";
    // Just within the limit.
    const std::string end = "\r\n\r\n";
    // Here start, padding and the final CRLF CRLF add up to exactly kMaxHeadBytes, so a head of
    // that size must still be taken.
    text = start + std::string(qremote::http::kMaxHeadBytes - start.size() - end.size(), 'x') + end;
    EXPECT_EQ(parseReplyHead(text, false, &head, &bytes), HeadResult::Done);
}

namespace {

struct Decoded
{
    // Done or Malformed, or the state the decoder was left waiting in when the pieces ran out.
    ChunkDecoder::State state;
    std::string body;
    std::string unread; // bytes after the last chunk's trailer section
};

// Runs a chunked stream through a decoder in the given pieces the way the
// transport does: framing read from what is at hand, a line that is not whole
// kept for the next piece, data taken as far as it goes.
Decoded decodeChunked(const std::vector<std::string> &pieces)
{
    // pending holds bytes received but not yet consumed: a framing line not yet whole, or data
    // beyond the current chunk.
    ChunkDecoder d;
    Decoded out;
    std::string pending;
    for (const std::string &piece : pieces) {
        pending += piece;
        // Runs the decoder on the buffered bytes until a step changes nothing. It stops at once on
        // Done or Malformed, so bytes after the stream stay in pending.
        for (bool progress = true; progress;) {
            const auto s = d.state();
            if (s == ChunkDecoder::State::Done || s == ChunkDecoder::State::Malformed)
                break;
            if (s == ChunkDecoder::State::Data) {
                // The minimum is taken in 64 bits before narrowing to size_t. With 5 data bytes
                // left and 3 buffered, 3 are taken and the other 2 come with a later piece.
                const size_t take = size_t(std::min<std::uint64_t>(d.dataLeft(), pending.size()));
                out.body.append(pending, 0, take);
                pending.erase(0, take);
                d.tookData(take);
                progress = take > 0;
            } else {
                const size_t n = d.readFraming(pending);
                pending.erase(0, n);
                // A step counts as progress if it moved the state or consumed bytes. A partial
                // line consumes nothing and leaves the state as it was, so the loop ends and waits
                // for the next piece.
                progress = d.state() != s || n > 0;
            }
        }
    }
    out.state = d.state();
    out.unread = pending;
    return out;
}

} // namespace

// A chunked body comes out whole when its bytes come in two pieces cut at
// every place, and one byte at a time; the bytes after it stay unread.
TEST(HttpChunks, BodiesComeOutWholeAtEveryCut)
{
    struct Case
    {
        const char *stream;
        const char *body;
    };
    const Case cases[] = {
        {"5\r\nhello\r\n0\r\n\r\n", "hello"},
        {"1\r\na\r\n2\r\nbc\r\nA\r\n0123456789\r\n0\r\n\r\n", "abc0123456789"},
        {"5;name=value;x\r\nhello\r\n6 ; ext\r\n world\r\n0\r\nX-Trailer: 1\r\nX-Other: two\r\n\r\n", "hello world"},
        {"5\nhello\n0\n\n", "hello"},
        {"00000005\r\nhello\r\n000\r\n\r\n", "hello"},
        {"1a\r\nabcdefghijklmnopqrstuvwxyz\r\n1A\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n0\r\n\r\n",
         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"4\r\n\r\n\r\n\r\n0\r\n\r\n", "\r\n\r\n"}, // data that looks like framing
        {"0\r\n\r\n", ""},
    };
    const std::string after = "HTTP/1.1 200 OK\r\n";
    for (const Case &c : cases) {
        // The start of a following reply is appended. The decoder must stop at the end of the
        // trailer section and leave exactly those bytes unread.
        const std::string stream = std::string(c.stream) + after;
        std::vector<std::vector<std::string>> feeds;
        // Cuts at 0 and at the full size put an empty piece first or last, so empty input is
        // covered too.
        for (size_t cut = 0; cut <= stream.size(); ++cut)
            feeds.push_back({stream.substr(0, cut), stream.substr(cut)});
        std::vector<std::string> bytes;
        for (char ch : stream)
            bytes.emplace_back(1, ch);
        // The last feed gives one byte per piece; its failure messages report a cut at 1.
        feeds.push_back(bytes);
        for (const auto &feed : feeds) {
            const Decoded d = decodeChunked(feed);
            ASSERT_EQ(d.state, ChunkDecoder::State::Done) << c.stream << " cut at " << feed[0].size();
            EXPECT_EQ(d.body, c.body) << c.stream << " cut at " << feed[0].size();
            EXPECT_EQ(d.unread, after) << c.stream << " cut at " << feed[0].size();
        }
    }
}

TEST(HttpChunks, BadFramingIsMalformedAndIncompleteIsNotDone)
{
    struct Case
    {
        const char *stream;
        ChunkDecoder::State state;
    };
    constexpr auto Bad = ChunkDecoder::State::Malformed;
    // The Malformed cases are a non-hex size, a sign, an empty size line, a leading space, junk
    // after the size, data longer than its size, and a CR with no LF after the data. A size of 16
    // hex digits is refused as soon as its line ends.
    const Case cases[] = {
        {"zz\r\nhello\r\n0\r\n\r\n", Bad},
        {"-5\r\nhello\r\n0\r\n\r\n", Bad},
        {"\r\nhello\r\n0\r\n\r\n", Bad},
        {" 5\r\nhello\r\n0\r\n\r\n", Bad},
        {"5x\r\nhello\r\n0\r\n\r\n", Bad},
        {"1000000000000000\r\n", Bad}, // 16 hex digits
        {"5\r\nhelloX\r\n0\r\n\r\n", Bad},
        {"5\r\nhello\rX0\r\n\r\n", Bad},
        // Cut short: waiting for more, never done.
        {"5\r\nhel", ChunkDecoder::State::Data},
        {"5\r\nhello", ChunkDecoder::State::DataEnd},
        {"5\r\nhello\r\n", ChunkDecoder::State::Size},
        {"5\r\nhello\r\n0\r\nX-Trailer: 1\r\n", ChunkDecoder::State::Trailers},
    };
    for (const Case &c : cases) {
        // Each stream is given as a single piece, so a cut-short stream ends in the state it waits
        // in.
        EXPECT_EQ(decodeChunked({c.stream}).state, c.state) << c.stream;
    }
    // A size line that never ends.
    EXPECT_EQ(decodeChunked({"5;" + std::string(qremote::http::kMaxHeadBytes, 'x')}).state, Bad);
}
