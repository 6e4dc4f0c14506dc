/*
 * Reads and validates the updater's INI file. The file must exist, pass Settings::checkPrivate and
 * parse before any key is read. Values are trimmed, except the password and the key, and missing
 * keys keep the defaults from the struct. The output is written only after the host, the two file
 * names and the key have all passed.
 */
#include "updater/updatersettings.h"

#include "common/settings.h"
#include "updater/signature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// The value as written: QSettings splits a value with commas into a list.
QString rawText(const QSettings &ini, const char *key)
{
    const QVariant v = ini.value(QLatin1String(key));
    // For example, "a,b" comes back as the list ("a", "b") and is joined again to "a,b".
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

QString text(const QSettings &ini, const char *key)
{
    return rawText(ini, key).trimmed();
}

// A plain file name: no folder part, nothing that climbs out of the target folder.
bool plainFileName(const QString &name)
{
    // "pkg.msi" passes, while "../pkg.msi", "dir\pkg.msi", "." and ".." fail.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

QString UpdaterSettings::defaultPath()
{
    // A non-empty variable replaces the file beside the executable.
    const QString fromEnv = qEnvironmentVariable("VENMORAN_SETTINGS");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("venmoran.ini"));
}

bool UpdaterSettings::load(const QString &path, UpdaterSettings *out, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("no settings file %1").arg(path);
        return false;
    }
    if (!Settings::checkPrivate(path)) {
        *error = QStringLiteral("%1 holds the FTP password but others may read it (chmod 600)").arg(path);
        return false;
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    UpdaterSettings s;
    s.host = text(ini, "Ftp/Host");
    const QString port = text(ini, "Ftp/Port");
    if (!port.isEmpty()) {
        bool ok = false;
        // "0", "70000" or "abc" each fail the load.
        s.port = port.toInt(&ok);
        if (!ok || s.port < 1 || s.port > 65535) {
            *error = QStringLiteral("Ftp/Port must be a port number");
            return false;
        }
    }
    s.user = text(ini, "Ftp/User");
    // Leading and trailing blanks are kept, since they may belong to the password.
    s.password = rawText(ini, "Ftp/Password");
    const QString package = text(ini, "Ftp/Package");
    if (!package.isEmpty())
        s.package = package;
    s.signature = text(ini, "Ftp/Signature");
    if (s.signature.isEmpty())
        s.signature = s.package + QStringLiteral(".sig");
    const QString timeout = text(ini, "Ftp/ConnectTimeoutMs");
    if (!timeout.isEmpty())
        s.connectTimeoutMs = qMax(1000, timeout.toInt());
    s.webSite = text(ini, "Product/WebSite");
    s.publisher = text(ini, "Publisher/Name");
    s.publicKey = PackageSignature::publicKeyFromSetting(rawText(ini, "Publisher/PublicKey"));

    if (s.host.isEmpty()) {
        *error = QStringLiteral("Ftp/Host is not set");
        return false;
    }
    // Equal names are refused because both files are saved in the same folder.
    if (!plainFileName(s.package) || !plainFileName(s.signature) || s.package == s.signature) {
        *error = QStringLiteral("Ftp/Package and Ftp/Signature must be two plain file names");
        return false;
    }
    if (s.publicKey.isEmpty()) {
        *error = QStringLiteral("Publisher/PublicKey is not a base64 public key");
        return false;
    }
    *out = s;
    return true;
}
