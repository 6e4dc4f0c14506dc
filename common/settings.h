#pragma once

#include <QString>
#include <QVariant>

// Installation settings: every endpoint and account of a program is read from an
// INI file. The file is the one named by the environment variable given to
// init() (for tests and the demo), else "<program name>.ini" beside the program.
// Files that hold passwords must be readable by their owner only; checkPrivate()
// tells whether a file is.
namespace Settings {

// Chooses the file: the path in environment variable `envVar` when set, else
// `defaultFileName` beside the running program.
void init(const QString &envVar, const QString &defaultFileName);
void setFile(const QString &path);
QString file();

QString value(const QString &key, const QString &defaultValue = QString());
int intValue(const QString &key, int defaultValue);
bool boolValue(const QString &key, bool defaultValue);
QStringList listValue(const QString &key, const QStringList &defaultValue = {});

// True when the file's permissions give no access to group or others.
bool checkPrivate(const QString &path);

} // namespace Settings
