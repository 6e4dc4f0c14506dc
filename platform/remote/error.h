#pragma once

#include <QString>

// The outcome of a failed remote call. Platform code returns it; the client class
// in common/ turns it into an exception with message().
namespace qremote {

struct Error
{
    enum class Kind {
        None,
        NotConnected, // a call on a closed connection
        Transport,    // the socket failed: refused, reset, timed out, no such host...
        Server,       // the server answered with an error reply
        Protocol,     // the reply could not be read
    };

    Kind kind = Kind::None;
    int socketError = 0; // Windows socket error number of a transport failure (10061...)
    int httpStatus = 0;  // status of the reply, 0 when none arrived
    QString message;     // the text the user sees

    bool isSet() const { return kind != Kind::None; }
    void clear() { *this = Error(); }
};

// The platform's text for a call on a closed connection (two blanks after the period).
inline QString notConnectedMessage()
{
    return QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened.");
}

} // namespace qremote
