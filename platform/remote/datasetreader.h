#pragma once

#include "platform/data/resultset.h"

#include <string_view>

// Reads a reply whose result is a dataset (see wire.h) in one pass, straight
// into the cells of a qdata::ResultSet: each text's bytes go into the result's
// UTF-8 buffer as they are read (escapes decoded on the way), numbers are read
// with std::from_chars, and nothing is built in between.
//
// It takes only the shape the server writes, {"result": {"fields": [...],
// "rows": [...]}} with white space anywhere, and gives the cells the general
// reader (ReplyDecoder) gives. Anything else, a malformed reply included, makes
// it return false, and the general reader then reads the reply and words its
// error. Nothing past body's last byte is read: it need not end in a
// terminator.
namespace qremote {

bool readDatasetReply(std::string_view body, qdata::ResultSet *out);

} // namespace qremote
