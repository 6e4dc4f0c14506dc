#pragma once

#include "platform/mysql/types.h"

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// One quarvel-server process for a test program, on free loopback ports. It is
// stopped with the object, and by the kernel when the test program dies.
class TestServer
{
public:
    struct Options
    {
        QStringList listen = {QStringLiteral("127.0.0.1")};
        quint16 port = 0;               // 0: a port that is free on every listen address
        QString dataCurrent = QStringLiteral("1"); // what isServerUpdated reports: "1", "0" or "db"
        QString extraIni;               // more settings, appended as they stand
        quint16 alsoWaitForPort = 0;    // a further port to wait for (the company-data service)
    };

    // Starts the server on `database` and waits until it accepts connections.
    // `workDir` receives its settings and log. Null and `error` set on failure.
    static std::unique_ptr<TestServer> start(const qmysql::ConnectParams &database, const Options &options,
                                             const QString &workDir, QString *error);
    ~TestServer();
    Q_DISABLE_COPY_MOVE(TestServer)

    quint16 port() const { return m_port; }
    QStringList listen() const { return m_options.listen; }
    bool isRunning() const;
    // Stops the process (SIGTERM, then SIGKILL) and waits for it.
    void stop();
    // Starts it again with the same settings.
    bool restart(QString *error);
    // The server's request log so far.
    QString log() const;

    // A TCP port that nothing listens on at any of `addresses`.
    static quint16 freePort(const QStringList &addresses);
    // The quarvel-server program of this build.
    static QString programPath();

private:
    TestServer() = default;
    bool launch(QString *error);

    Options m_options;
    quint16 m_port = 0;
    QString m_config;
    QString m_logFile;
    std::unique_ptr<QProcess> m_process;
};
