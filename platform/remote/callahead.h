#pragma once

#include <QtGlobal>

#include <utility>

namespace qremote {

class Connection;

// A call sent ahead of the post() that wants its reply (Connection::start()),
// for as long as this lives. At its end a reply that no post() took is
// dropped, so that it can never answer a later call. The connection must
// outlive it.
class CallAhead
{
public:
    CallAhead() = default;
    explicit CallAhead(Connection *connection) : m_connection(connection) {}
    CallAhead(CallAhead &&other) noexcept : m_connection(std::exchange(other.m_connection, nullptr)) {}
    CallAhead &operator=(CallAhead &&) = delete;
    Q_DISABLE_COPY(CallAhead)
    ~CallAhead();

    bool isStarted() const { return m_connection != nullptr; }

private:
    Connection *m_connection = nullptr;
};

} // namespace qremote
