#pragma once

#include "platform/mysql/types.h"

#include <QString>
#include <QStringList>

// The settings of quarvel-server, read from one INI file (see load()). Passwords
// may stand only in files that their owner alone can read.
struct ServerSettings
{
    // [server]
    QStringList listen = {QStringLiteral("127.0.0.1")}; // addresses, comma-separated
    int port = 211;
    int threads = 128;                // connections served at once per listen address; a
                                      // persistent connection holds one while it is open
    int maxRequestBytes = 1 << 20;    // larger bodies are refused
    int readTimeoutMs = 30000;
    int writeTimeoutMs = 30000;
    int keepAliveTimeoutSec = 15;     // an idle persistent connection is closed after this
    int keepAliveMaxRequests = 10000;
    int maxConnectionsPerAddress = 32; // more from one client address get 503 at once
    int requestDeadlineMs = 10000;    // a request's headers and body must all arrive within this
    QString logFile;                  // empty: standard error

    // [database]
    qmysql::ConnectParams database;
    int poolSize = 8;

    // [data] current: "1" the data is current, "0" it is not, "db" as the
    // server_state row 'data_current' says.
    QString dataCurrent = QStringLiteral("1");

    // [identity] failed user codes per client address
    int maxFailures = 5;      // failures within the window before the address waits
    int failureWindowSec = 600;
    int blockBaseSec = 30;    // first block; doubles with each further failure
    int blockMaxSec = 900;

    // [sms] [mail]
    int verifySmsPerHour = 3;
    int verifyValidSec = 900;   // a number sent a code within this time may be stored as proven
    int mailPerHour = 20;
    QStringList supportRecipients;

    // [rest] the company-data service over HTTPS
    bool restEnabled = false;
    QString restListen = QStringLiteral("127.0.0.1");
    int restPort = 8443;
    QString restCertFile;
    QString restKeyFile;
    QString restUser;
    QString restPassword;
    // For tests only, never in a deployment: replies that go wrong on purpose
    // for some instrument codes ("code:mode", see companyservice.h), where the
    // "redirect" mode sends the client, and how long "slow" waits.
    QStringList restTestFaults;
    QString restTestRedirectTo;
    int restTestSlowMs = 3000;

    // Reads `path`. Fails when the file is missing, a value is invalid, or the file
    // (or a password file it names) holds a password but is readable by others.
    static bool load(const QString &path, ServerSettings *out, QString *error);
};
