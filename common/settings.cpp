/*
 * Keeps one INI store for the whole program. It is opened lazily on the first read, from the path
 * chosen by init() or setFile(). Each typed getter reads through value(), so an unset file, an
 * absent key or text that does not parse gives the caller's default.
 */
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace {

QString g_file;
std::unique_ptr<QSettings> g_settings;

QSettings &store()
{
    // The store is built on first use and reused after that. setFile() resets it, so the next read
    // opens the new path.
    if (!g_settings)
        g_settings = std::make_unique<QSettings>(g_file, QSettings::IniFormat);
    return *g_settings;
}

} // namespace

namespace Settings {

void init(const QString &envVar, const QString &defaultFileName)
{
    const QString fromEnv = qEnvironmentVariable(envVar.toLatin1().constData());
    if (!fromEnv.isEmpty()) {
        setFile(fromEnv);
        return;
    }
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    setFile(QDir(dir).filePath(defaultFileName));
}

void setFile(const QString &path)
{
    g_file = path;
    g_settings.reset();
}

QString file()
{
    return g_file;
}

QString value(const QString &key, const QString &defaultValue)
{
    // With no file chosen, no QSettings is ever created, and every getter returns its default.
    if (g_file.isEmpty())
        return defaultValue;
    const QVariant v = store().value(key);
    if (!v.isValid())
        return defaultValue;
    // A value with commas comes back as a list; join it back.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

int intValue(const QString &key, int defaultValue)
{
    bool ok = false;
    // Anything toInt rejects, whether empty, "12abc" or out of int range, falls back to the
    // default.
    const int v = value(key).toInt(&ok);
    return ok ? v : defaultValue;
}

bool boolValue(const QString &key, bool defaultValue)
{
    // Case and surrounding spaces are ignored, so " Yes " is true. Text outside the six words,
    // empty text included, gives the default.
    const QString v = value(key).trimmed().toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes"))
        return true;
    if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("no"))
        return false;
    return defaultValue;
}

QStringList listValue(const QString &key, const QStringList &defaultValue)
{
    const QString v = value(key);
    if (v.isEmpty())
        return defaultValue;
    QStringList out;
    // Empty pieces are dropped before trimming, so a piece of only spaces, as in "a, ,b", still
    // yields an empty entry.
    for (const QString &part : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << part.trimmed();
    return out;
}

bool checkPrivate(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // Any bit for group or others, even execute only, makes the file non-private. A path that does
    // not exist is reported as not private.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                        | QFile::WriteOther | QFile::ExeOther;
    return (info.permissions() & others) == 0;
}

} // namespace Settings
