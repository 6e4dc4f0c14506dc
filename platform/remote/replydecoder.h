#pragma once

#include "platform/remote/error.h"
#include "platform/remote/value.h"

#include <memory>
#include <string>

// Reads the reply of a server method (see wire.h): a dataset, the hot path of the
// client, in one pass straight into its cells (datasetreader.h), anything else
// with simdjson. One decoder keeps its parser buffers between replies;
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
    // The same with simdjson's document alone, without the one-pass dataset
    // reader: the reader of every other reply and of any dataset that reader
    // declines (tests compare the two).
    bool decodeGeneral(std::string &body, int httpStatus, Value *result, Error *error);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qremote
