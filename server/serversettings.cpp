/*
 * Reads the server's INI file into a ServerSettings, starting from the struct's defaults and
 * replacing each value the file gives. A Reader wraps QSettings: text and list return raw values,
 * while number checks a whole number against a range and falls back to the default when it is bad.
 * The first such range error goes into a message shared with load. Passwords come through
 * readPassword, which refuses a password kept in a file that group or others may access. load
 * writes the result to `out` only when every check passed.
 */
#include "server/serversettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>

namespace {

// True only when stat succeeds and the mode grants no group or other permission bits, so 0600
// passes and 0640 fails; a path that cannot be stat'ed counts as not private.
bool isPrivateFile(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Takes either the QStringList that QSettings makes from an unquoted value with commas, or one
// string split on commas; entries are trimmed and blank ones dropped, so "a, ,b" gives ["a","b"].
QStringList listOf(const QVariant &v)
{
    QStringList raw = v.typeId() == QMetaType::QStringList ? v.toStringList()
                                                           : v.toString().split(QLatin1Char(','));
    QStringList out;
    for (const QString &s : raw) {
        if (!s.trimmed().isEmpty())
            out.append(s.trimmed());
    }
    return out;
}

class Reader
{
public:
    Reader(QSettings &s, QString *error) : m_s(s), m_error(error) {}

    // A missing key gives def; a value that QSettings split into a list is joined back with
    // commas, so numeric and flag keys still see one string.
    QString text(const char *key, const QString &def) const
    {
        const QVariant v = m_s.value(QLatin1String(key));
        if (!v.isValid())
            return def;
        if (v.typeId() == QMetaType::QStringList)
            return v.toStringList().join(QLatin1Char(','));
        return v.toString();
    }
    // An absent or blank value keeps def silently. A non-integer or out-of-range value also gives
    // def but records an error, only when none is set yet. For example, port=70000 yields the
    // default port and "server/port must be a whole number from 1 to 65535".
    int number(const char *key, int def, int min, int max)
    {
        const QString t = text(key, QString()).trimmed();
        if (t.isEmpty())
            return def;
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!ok || n < min || n > max) {
            if (m_error->isEmpty())
                *m_error = QStringLiteral("%1 must be a whole number from %2 to %3").arg(QLatin1String(key)).arg(min).arg(max);
            return def;
        }
        return n;
    }
    QStringList list(const char *key, const QStringList &def) const
    {
        const QVariant v = m_s.value(QLatin1String(key));
        return v.isValid() ? listOf(v) : def;
    }
    bool has(const char *key) const { return m_s.contains(QLatin1String(key)); }

private:
    QSettings &m_s;
    QString *m_error;
};

// A password from `key`, or from the file named by `fileKey`; both must be private.
bool readPassword(Reader &r, const QString &iniPath, const char *key, const char *fileKey, QString *password,
                  QString *error)
{
    // A non-empty inline password wins over the file key and is accepted only when the INI file
    // itself is private.
    if (r.has(key) && !r.text(key, QString()).isEmpty()) {
        if (!isPrivateFile(iniPath)) {
            *error = QStringLiteral("%1 holds a password (%2) but others may read it; chmod 600 it")
                         .arg(iniPath, QLatin1String(key));
            return false;
        }
        *password = r.text(key, QString());
        return true;
    }
    const QString file = r.text(fileKey, QString());
    // With neither key set, the password is left as it was and loading goes on.
    if (file.isEmpty())
        return true;
    // A relative name is resolved against the INI file's directory, so password_file=db.pw beside
    // /etc/q/server.ini becomes /etc/q/db.pw.
    const QString path = QFileInfo(file).isAbsolute() ? file : QFileInfo(iniPath).dir().filePath(file);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the password file %1 (%2)").arg(path, QLatin1String(fileKey));
        return false;
    }
    // Checked after opening, so a file that cannot be opened is reported as unreadable rather than
    // as not private.
    if (!isPrivateFile(path)) {
        *error = QStringLiteral("the password file %1 may be read by others; chmod 600 it").arg(path);
        return false;
    }
    *password = QString::fromUtf8(f.readAll()).trimmed();
    return true;
}

} // namespace

// A missing or unreadable file and a password failure return at once through `error`. Value errors
// gather in err, and each check below replaces any earlier message there.
bool ServerSettings::load(const QString &path, ServerSettings *out, QString *error)
{
    QString err;
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("no settings file %1").arg(path);
        return false;
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        *error = QStringLiteral("cannot read the settings file %1").arg(path);
        return false;
    }
    Reader r(ini, &err);
    ServerSettings s;

    s.listen = r.list("server/listen", s.listen);
    s.port = r.number("server/port", s.port, 1, 65535);
    s.threads = r.number("server/threads", s.threads, 1, 1024);
    // Body limit from 1 KiB up to 256 << 20, i.e. 256 MiB.
    s.maxRequestBytes = r.number("server/max_request_bytes", s.maxRequestBytes, 1024, 256 << 20);
    s.readTimeoutMs = r.number("server/read_timeout_ms", s.readTimeoutMs, 100, 3600000);
    s.writeTimeoutMs = r.number("server/write_timeout_ms", s.writeTimeoutMs, 100, 3600000);
    s.keepAliveTimeoutSec = r.number("server/keep_alive_timeout_s", s.keepAliveTimeoutSec, 1, 3600);
    s.keepAliveMaxRequests = r.number("server/keep_alive_max_requests", s.keepAliveMaxRequests, 1, 10000000);
    s.maxConnectionsPerAddress =
        r.number("server/max_connections_per_address", s.maxConnectionsPerAddress, 1, 100000);
    s.requestDeadlineMs = r.number("server/request_deadline_ms", s.requestDeadlineMs, 100, 3600000);
    s.logFile = r.text("server/log_file", QString());

    s.database.host = r.text("database/host", s.database.host);
    s.database.port = r.number("database/port", s.database.port, 1, 65535);
    s.database.socket = r.text("database/socket", QString());
    s.database.user = r.text("database/user", QString());
    s.database.database = r.text("database/name", QString());
    // These three use fixed defaults rather than the struct's, and the read and write timeouts
    // accept 0.
    s.database.connectTimeoutSec = r.number("database/connect_timeout_s", 5, 1, 600);
    s.database.readTimeoutSec = r.number("database/read_timeout_s", 60, 0, 3600);
    s.database.writeTimeoutSec = r.number("database/write_timeout_s", 60, 0, 3600);
    s.poolSize = r.number("database/pool_size", s.poolSize, 1, 512);
    if (!readPassword(r, path, "database/password", "database/password_file", &s.database.password, error))
        return false;

    // Trimmed and lower-cased before the check, so " DB " is accepted as "db".
    s.dataCurrent = r.text("data/current", s.dataCurrent).trimmed().toLower();
    if (s.dataCurrent != QLatin1String("1") && s.dataCurrent != QLatin1String("0") && s.dataCurrent != QLatin1String("db"))
        err = QStringLiteral("data/current must be 1, 0 or db");

    s.maxFailures = r.number("identity/max_failures", s.maxFailures, 1, 1000);
    s.failureWindowSec = r.number("identity/window_s", s.failureWindowSec, 1, 86400);
    s.blockBaseSec = r.number("identity/block_s", s.blockBaseSec, 1, 86400);
    s.blockMaxSec = r.number("identity/block_max_s", s.blockMaxSec, 1, 86400);

    // The per-hour limits accept 0.
    s.verifySmsPerHour = r.number("sms/verify_per_hour", s.verifySmsPerHour, 0, 1000);
    s.verifyValidSec = r.number("sms/verify_valid_s", s.verifyValidSec, 1, 86400);
    s.mailPerHour = r.number("mail/per_hour", s.mailPerHour, 0, 10000);
    s.supportRecipients = r.list("mail/support_recipients", {});

    // Only exactly "1" after trimming turns the service on; "true" or "yes" leave it off.
    s.restEnabled = r.text("rest/enabled", QStringLiteral("0")).trimmed() == QLatin1String("1");
    s.restListen = r.text("rest/listen", s.restListen);
    s.restPort = r.number("rest/port", s.restPort, 1, 65535);
    s.restCertFile = r.text("rest/cert_file", QString());
    s.restKeyFile = r.text("rest/key_file", QString());
    s.restUser = r.text("rest/user", QString());
    if (!readPassword(r, path, "rest/password", "rest/password_file", &s.restPassword, error))
        return false;
    s.restTestFaults = r.list("rest/test_faults", {});
    s.restTestRedirectTo = r.text("rest/test_redirect_to", QString());
    s.restTestSlowMs = r.number("rest/test_slow_ms", s.restTestSlowMs, 0, 600000);
    if (s.restEnabled && (s.restCertFile.isEmpty() || s.restKeyFile.isEmpty() || s.restUser.isEmpty()
                          || s.restPassword.isEmpty()))
        err = QStringLiteral("rest/enabled needs rest/cert_file, rest/key_file, rest/user and a password");

    // An explicit listen value made only of commas or spaces leaves the list empty and fails here.
    if (s.listen.isEmpty())
        err = QStringLiteral("server/listen names no address");
    if (s.database.user.isEmpty() || s.database.database.isEmpty())
        err = QStringLiteral("database/user and database/name are required");
    // A range error from number is reported only when none of the later checks fired, since those
    // overwrite err.
    if (!err.isEmpty()) {
        *error = err;
        return false;
    }
    *out = s;
    return true;
}
