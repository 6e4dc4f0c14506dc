#pragma once

#include "platform/mysql/types.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

// quarvel-server as a child process for integration tests: writes its settings
// (mode 0600) into a temporary folder, starts it on a free loopback port, waits
// until it accepts connections, and stops it with SIGTERM.
class ServerProcess
{
public:
    struct Options
    {
        qmysql::ConnectParams database;
        QStringList listen = {QStringLiteral("127.0.0.1")};
        int port = 0;                   // 0: a free port
        QString dataCurrent = QStringLiteral("1");
        QStringList supportRecipients = {QStringLiteral("support@example.org")};
        int maxRequestBytes = 1 << 20;
        int poolSize = 4;
        int threads = 8;                // worker threads per address
        int maxConnectionsPerAddress = 0; // 0: the server's default
        int requestDeadlineMs = 0;      // 0: the server's default
        // The company-data service; off unless restCertFile is set.
        QString restCertFile;
        QString restKeyFile;
        QString restUser;
        QString restPassword;
        int restPort = 0;               // 0: a free port
        QString extraIni;               // more INI lines, appended as they are
    };

    // Options for a server whose database never answers (a free port that
    // nothing listens on): for tests of the HTTP side alone.
    static Options withoutDatabase();

    explicit ServerProcess(const Options &options);
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // The program is the QUARVEL_SERVER environment variable, else the path
    // compiled into the test.
    static QString program();

    bool start(QString *error);
    // SIGTERM and wait; returns the exit code (-1 when it had to be killed).
    int stop(int waitMs = 10000);
    bool isRunning() const;

    int port() const { return m_options.port; }
    pid_t pid() const { return m_pid; }
    int restPort() const { return m_options.restPort; }
    QString settingsFile() const;
    QString log() const; // what the server wrote so far

    // A loopback TCP port that is free now.
    static int freePort();

private:
    Options m_options;
    QTemporaryDir m_dir;
    pid_t m_pid = -1;
};
