#pragma once

#include "common/servermethods1client.h"
#include "platform/remote/connection.h"

#include <utility>

// One call on a connection that is open only for that call (the direct-write
// and server-clock connections): close, open, create a client, call, free the
// client, close. A failure frees the client and closes the connection, and
// then goes on to the caller.
template <class Call>
auto directCall(qremote::Connection &connection, Call &&call)
{
    connection.close();
    qremote::Error error;
    if (!connection.open(&error)) {
        connection.close();
        throw EServerMethodError(EServerMethodError::Kind::Transport, error.message, error.socketError,
                                 error.httpStatus);
    }
    try {
        TServerMethods1Client client(&connection);
        if constexpr (std::is_void_v<decltype(call(client))>) {
            call(client);
            connection.close();
        } else {
            auto result = call(client);
            connection.close();
            return result;
        }
    } catch (...) {
        connection.close();
        throw;
    }
}
