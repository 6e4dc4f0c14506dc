#pragma once

#include <QString>
#include <QtGlobal>

#include <string>
#include <string_view>

// One line per request, to standard error or a file: time, client address,
// method, statement name, rows, milliseconds and status. Callers pass names and
// counts only, never parameter values. Thread-safe: lines are written whole to
// a file opened for appending, so lines of several threads never mix, and the
// line is in the file when request() returns. In a fiber (platform/fiber) the
// lines for such a file of the fibers that ran in one round of their scheduler
// leave in one write at the end of the round, in the order they were made, and
// each request() returns once that write is done. Elsewhere (standard error on
// a pipe, a terminal) each line is its own write.
class RequestLog
{
public:
    RequestLog();
    ~RequestLog();
    Q_DISABLE_COPY_MOVE(RequestLog)

    // Appends to `path`; an empty path keeps standard error.
    bool open(const QString &path, QString *error);
    void request(const QString &peer, const QString &method, const QString &statement, int rows, double ms,
                 int status);
    // The same line, from the address and method as the connection has them.
    void request(std::string_view peer, std::string_view method, const QString &statement, int rows, double ms,
                 int status);
    void note(const QString &text);

    // The local time as "yyyy-MM-ddTHH:mm:ss.zzz", as the lines begin. The
    // date and time of day are worked out once a second per thread.
    static std::string timeText();

private:
    void write(std::string &line);

    int m_fd = 2;
    quint64 m_id; // the key of the lines kept per thread for a round of fibers
    // The descriptor is a regular file opened for appending: lines go out with
    // pwrite(), which appends there as write() does, without taking the
    // descriptor's position lock that every thread's write() would queue on.
    bool m_positionless = false;
};
