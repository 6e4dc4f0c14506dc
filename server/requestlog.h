#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <mutex>

// One line per request, to standard error or a file: time, client address,
// method, statement name, rows, milliseconds and status. Callers pass names and
// counts only, never parameter values. Thread-safe.
class RequestLog
{
public:
    RequestLog() = default;
    ~RequestLog();
    Q_DISABLE_COPY_MOVE(RequestLog)

    // Appends to `path`; an empty path keeps standard error.
    bool open(const QString &path, QString *error);
    void request(const QString &peer, const QString &method, const QString &statement, int rows, double ms,
                 int status);
    void note(const QString &text);

private:
    void write(const QString &line);

    std::mutex m_mutex;
    FILE *m_file = nullptr;
};
