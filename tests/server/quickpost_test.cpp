/*
 * Tests parseQuickPost and quickReplyHead. parseQuickPost reads one complete POST to a method
 * under kPrefix from the start of a buffer. It fills a QuickPost with the method name, the body,
 * the Authorization value, whether Connection asks to close, and how many bytes the request used.
 * For incomplete input, or anything outside the narrow form it handles, it returns false and the
 * request is left to httplib. quickReplyHead's output is compared byte for byte with the head
 * httplib writes.
 */
#include "server/quickpost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every accepted call's path must start with this prefix; the rest of the path is the method name.
constexpr std::string_view kPrefix = "/datasnap/rest/TServerMethods1/";
// The largest body accepted; one byte more is refused.
constexpr size_t kMax = 1000;

const std::string kBody = R"({"params":["served"]})";

// A request of the form the client sends, with `extra` header lines.
std::string request(const std::string &extra, const std::string &body = kBody,
                    const std::string &line = "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1")
{
    // extra goes before Content-Length, which is computed from body's size. A Content-Length given
    // in extra therefore makes a second, conflicting header.
    return line + "\r\nHost: 127.0.0.1:211\r\nContent-Type: application/json; charset=utf-8\r\nAccept: application/json\r\n"
           + extra + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace

TEST(QuickPost, ReadsThePlainCall)
{
    // Spaces after the Authorization value are expected to be trimmed. The appended bytes of a
    // following request show that parsing stops at the end of the body.
    const std::string in = request("Authorization: Basic QUJDRDEyMzQ6  \r\n") + "POST /next";
    QuickPost p;
    ASSERT_TRUE(parseQuickPost(in, kPrefix, kMax, &p));
    EXPECT_EQ(p.name, "EchoString");
    EXPECT_EQ(p.body, kBody);
    EXPECT_EQ(p.authorization, "Basic QUJDRDEyMzQ6");
    EXPECT_FALSE(p.close);
    // length covers the request up to the end of its body, so the caller can keep the remaining
    // bytes as the next request.
    EXPECT_EQ(p.length, in.size() - std::string("POST /next").size()); // the next request stays unread

    // Connection values match in any letter case, with or without a space after the colon, and
    // only close sets close. Without an Authorization header the field stays empty.
    const struct
    {
        std::string extra;
        bool close;
    } connection[] = {{"Connection: close\r\n", true},
                      {"connection:close\r\n", true},
                      {"Connection: keep-alive\r\n", false},
                      {"Connection: Keep-Alive\r\n", false},
                      {"", false}};
    for (const auto &c : connection) {
        ASSERT_TRUE(parseQuickPost(request(c.extra), kPrefix, kMax, &p)) << c.extra;
        EXPECT_EQ(p.close, c.close) << c.extra;
        EXPECT_TRUE(p.authorization.empty());
    }
    // Header names in any letter case; curl's own headers.
    ASSERT_TRUE(parseQuickPost("POST /datasnap/rest/TServerMethods1/GetTable HTTP/1.1\r\nhost: x\r\nuser-agent: curl/7.88.1\r\n"
                               "accept: */*\r\nCONTENT-LENGTH: 2\r\ncontent-type: application/x-www-form-urlencoded\r\n\r\n{}",
                               kPrefix, kMax, &p));
    EXPECT_EQ(p.name, "GetTable");
    EXPECT_EQ(p.body, "{}");
    // An empty body is still a call (the method answers it).
    ASSERT_TRUE(parseQuickPost(request("", ""), kPrefix, kMax, &p));
    EXPECT_EQ(p.body, "");
    // A body of exactly the limit.
    ASSERT_TRUE(parseQuickPost(request("", std::string(kMax, 'x')), kPrefix, kMax, &p));
}

TEST(QuickPost, LeavesEverythingElseToHttplib)
{
    const std::string whole = request("");
    // Every case here must be refused. They cover input with no blank line or one byte of body
    // missing, and request lines that are not exactly POST, single spaces, a bare method name
    // under the prefix and HTTP/1.1. They also cover headers outside the few the fast path reads,
    // repeated headers, and Authorization values with characters outside the accepted set. The
    // rest are a header name with a space or no colon; a missing, signed, non-numeric, empty or
    // overflowing Content-Length; bare LF line ends; a body over kMax; and headers too long to
    // buffer.
    const std::string cases[] = {
        // Not all there yet.
        "",
        whole.substr(0, whole.find("\r\n\r\n")),
        whole.substr(0, whole.size() - 1),
        // Another request line.
        request("", kBody, "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.0"),
        request("", kBody, "GET /datasnap/rest/TServerMethods1/EchoString HTTP/1.1"),
        request("", kBody, "post /datasnap/rest/TServerMethods1/EchoString HTTP/1.1"),
        request("", kBody, "POST /datasnap/rest/TServerMethods1/EchoString?x=1 HTTP/1.1"),
        request("", kBody, "POST /datasnap/rest/TServerMethods1/Echo%53tring HTTP/1.1"),
        request("", kBody, "POST /datasnap/rest/TServerMethods1/Echo.String HTTP/1.1"),
        request("", kBody, "POST /datasnap/rest/TServerMethods1/ HTTP/1.1"),
        request("", kBody, "POST /datasnap/rest/TServerMethods2/EchoString HTTP/1.1"),
        request("", kBody, "POST  /datasnap/rest/TServerMethods1/EchoString HTTP/1.1"),
        request("", kBody, "POST /datasnap/rest/TServerMethods1/EchoString  HTTP/1.1"),
        // Headers that change how the request is read or answered.
        request("Transfer-Encoding: chunked\r\n"),
        request("Expect: 100-continue\r\n"),
        request("Accept-Encoding: gzip\r\n"),
        request("Range: bytes=0-1\r\n"),
        request("X-Anything: 1\r\n"),
        request("Connection: Upgrade\r\n"),
        request("Connection: close, TE\r\n"),
        request("Content-Type: multipart/form-data; boundary=x\r\n"),
        // Repeated, malformed or unusual values.
        request("Content-Length: 3\r\n"),
        request("Authorization: Basic a\r\nAuthorization: Basic b\r\n"),
        request("Connection: close\r\nConnection: close\r\n"),
        request("Authorization: Basic QUJD%3D\r\n"),
        request("Authorization: Basic QU+D\r\n"),
        request("Authorization: Basic \xd9\x88\r\n"),
        request("Authorization: Basic a\x01\r\n"),
        request("Authorization : Basic a\r\n"),
        request("NoColon\r\n"),
        request(": empty name\r\n"),
        "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\nHost: x\r\n\r\n" + kBody,
        "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\nContent-Length: +2\r\n\r\n{}",
        "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\nContent-Length: 2x\r\n\r\n{}",
        "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\nContent-Length: \r\n\r\n{}",
        "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n{}",
        "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\nContent-Length: 2\n\n{}",
        // Over the limit (httplib answers 413).
        request("", std::string(kMax + 1, 'x')),
        // Headers longer than the stream's buffer.
        request("User-Agent: " + std::string(9000, 'a') + "\r\n"),
    };
    for (const std::string &in : cases) {
        QuickPost p;
        EXPECT_FALSE(parseQuickPost(in, kPrefix, kMax, &p)) << in.substr(0, 300);
    }
}

TEST(QuickPost, ReplyHeadAsHttplibWritesIt)
{
    // Headers come in the order Content-Length, Content-Type, then Keep-Alive while the connection
    // stays open. The last two arguments fill the Keep-Alive timeout and max.
    EXPECT_EQ(quickReplyHead(200, 306, "application/json; charset=utf-8", false, 5, 5),
              "HTTP/1.1 200 OK\r\nContent-Length: 306\r\nContent-Type: application/json; charset=utf-8\r\n"
              "Keep-Alive: timeout=5, max=5\r\n\r\n");
    // With close true, Connection: close comes first and no Keep-Alive line is written.
    EXPECT_EQ(quickReplyHead(503, 0, "text/plain", true, 5, 5),
              "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\nContent-Type: text/plain\r\n\r\n");
}
