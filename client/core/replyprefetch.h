#pragma once

#include "platform/data/resultset.h"

#include <optional>

class TSqlServerMethod;

// Calls of the start asked for ahead of their turn. While the windows are
// made, the start has the company list's call made on a worker, on a
// connection of its own to the same server as the same user; the start's own
// call then takes that reply instead of asking again. A call that differs in
// anything (server, port, context, user, method, statement, pairs) asks the
// server as before, and so does one whose early call failed: a failure
// always comes from the call itself, with its own error.
namespace ReplyPrefetch {

// Starts `like`'s call (its connection's server and user, its method,
// statement and pairs as they are now) on a worker.
void start(const TSqlServerMethod &like);

// The early reply of exactly `call`'s call, waiting for it, given once; none
// when no such call was started or it failed.
std::optional<qdata::ResultSet> take(const TSqlServerMethod &call);

// Lets go of the replies never taken, waiting for their calls.
void drop();

} // namespace ReplyPrefetch
