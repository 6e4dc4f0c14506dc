// quarvel-server: the stand-in application server. It serves the remote methods
// of TServerMethods1 over HTTP and, when configured, the company-data service
// over HTTPS, from a MariaDB database.
//
//   quarvel-server [--config FILE] [--check]
//
// FILE defaults to the environment variable QUARVEL_SERVER_CONFIG, else
// "quarvel-server.ini" beside the program. --check loads the settings and the
// statement catalog, connects to the database once and exits.

#include "server/companyservice.h"
#include "server/methodserver.h"
#include "server/requestlog.h"
#include "server/servermethods.h"
#include "server/serversettings.h"
#include "server/statementregistry.h"

#include "platform/mysql/connection.h"
#include "platform/mysql/pool.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "quarvel-server: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Signals are taken by sigwait() below, not by whichever thread they hit.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    QString config = qEnvironmentVariable("QUARVEL_SERVER_CONFIG");
    bool checkOnly = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--config") && i + 1 < args.size())
            config = args[++i];
        else if (args[i].startsWith(QLatin1String("--config=")))
            config = args[i].mid(9);
        else if (args[i] == QLatin1String("--check"))
            checkOnly = true;
        else
            return fail(QStringLiteral("unknown argument %1 (usage: quarvel-server [--config FILE] [--check])").arg(args[i]));
    }
    if (config.isEmpty())
        config = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quarvel-server.ini"));

    ServerSettings settings;
    QString error;
    if (!ServerSettings::load(config, &settings, &error))
        return fail(error);
    RequestLog log;
    if (!log.open(settings.logFile, &error))
        return fail(error);

    const StatementRegistry registry;
    qmysql::Pool pool(settings.database, settings.poolSize);
    {
        // The database need not be up yet: calls fail until it is, and the pool
        // connects when it comes.
        qmysql::Error dbError;
        qmysql::Pool::Lease lease = pool.acquire(&dbError, 2000);
        if (!lease)
            log.note(QStringLiteral("database %1 not reachable yet: %2")
                         .arg(settings.database.describe(), dbError.text()));
        if (checkOnly) {
            std::printf("settings %s, %d statements, database %s: %s\n", config.toLocal8Bit().constData(),
                        registry.size(), settings.database.describe().toLocal8Bit().constData(),
                        lease ? "reachable" : "not reachable");
            return lease ? 0 : 1;
        }
    }

    ServerMethods methods(settings, registry);
    MethodServer server(settings, methods, log);
    if (!server.start(&error))
        return fail(error);
    CompanyService company(settings, pool, log);
    if (settings.restEnabled && !company.start(&error)) {
        server.stop();
        return fail(error);
    }

    log.note(QStringLiteral("quarvel-server listening on %1 (%2 statements, database %3)")
                 .arg(server.endpoints().join(QStringLiteral(", ")))
                 .arg(registry.size())
                 .arg(settings.database.describe()));
    if (settings.restEnabled)
        log.note(QStringLiteral("company-data service on https://%1").arg(company.endpoint()));

    int signal = 0;
    sigwait(&stopSignals, &signal);
    log.note(QStringLiteral("stopping on signal %1").arg(signal));
    company.stop();
    server.stop();
    log.note(QStringLiteral("stopped"));
    return 0;
}
