#pragma once

#include "platform/remote/error.h"
#include "platform/remote/value.h"

#include <memory>
#include <string>

// Reads the reply of a server method (see wire.h) with simdjson: datasets are the
// hot path of the client. One decoder keeps its parser buffers between replies;
// it is not thread-safe, so each connection owns one.
namespace qremote {

class ReplyDecoder
{
public:
    ReplyDecoder();
    ~ReplyDecoder();
    ReplyDecoder(const ReplyDecoder &) = delete;
    ReplyDecoder &operator=(const ReplyDecoder &) = delete;

    // Decodes `body`, the reply with HTTP status `httpStatus`. The body's capacity is
    // grown by the parser's padding when it lacks it. A 2xx reply must be
    // {"result": ...}; any other status gives a Server error with the reply's
    // "error" text (or the status when there is none).
    bool decode(std::string &body, int httpStatus, Value *result, Error *error);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qremote
