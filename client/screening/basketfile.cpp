#include "client/screening/basketfile.h"

#include "platform/ui/inifile.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Basket {

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The same sections, keys and values in both.
bool sameEntries(const qui::IniFile &a, const qui::IniFile &b)
{
    const QStringList sections = a.sections();
    if (sections.size() != b.sections().size())
        return false;
    for (const QString &section : sections) {
        const QStringList keys = a.keys(section);
        if (keys != b.keys(section))
            return false;
        for (const QString &key : keys)
            if (a.value(section, key) != b.value(section, key))
                return false;
    }
    return true;
}

} // namespace

QString iniPath(const QString &folder)
{
    return qui::IniFile::findFile(folder, IniFileName);
}

QString qvlPath(const QString &folder)
{
    return qui::IniFile::findFile(folder, QvlFileName);
}

QStringList splitNamads(const QString &value)
{
    QStringList symbols;
    for (const QString &piece : value.split(QLatin1Char(';')))
        if (!piece.isEmpty())
            symbols << piece;
    return symbols;
}

QString joinNamads(const QStringList &symbols)
{
    QString text;
    for (const QString &s : symbols)
        text += s + QLatin1Char(';');
    return text;
}

FileResult readIni(const QString &folder, QStringList *symbols, bool *exists)
{
    const qui::IniFile ini(iniPath(folder));
    if (exists)
        *exists = ini.exists();
    if (!ini.status().ok())
        return {false, ini.status().message};
    if (symbols)
        *symbols = splitNamads(ini.value(IniSection, IniKey));
    return {};
}

FileResult writeIni(const QString &folder, const QStringList &symbols)
{
    const QString target = iniPath(folder);
    qui::IniFile wanted(target);
    if (!wanted.status().ok())
        return {false, wanted.status().message};
    const QString value = joinNamads(symbols);
    if (const auto set = wanted.setValue(IniSection, IniKey, value); !set.ok())
        return {false, set.message};

    // The new file is made beside the old one and checked before it replaces
    // it: a short write (a full disk) can pass for a complete one.
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp); // what a killed save left behind
    auto fail = [&temp](const QString &message) {
        QFile::remove(temp);
        return FileResult{false, message};
    };
    if (wanted.exists()) {
        if (!QFile::copy(target, temp))
            return fail(QStringLiteral("cannot copy %1").arg(target));
        if (fileBytes(temp) != fileBytes(target))
            return fail(QStringLiteral("the copy of %1 is incomplete").arg(target));
    }
    qui::IniFile next(temp);
    if (const auto set = next.setValue(IniSection, IniKey, value); !set.ok())
        return fail(set.message);
    if (const auto saved = next.save(); !saved.ok())
        return fail(saved.message);
    const qui::IniFile back(temp);
    if (!back.status().ok())
        return fail(back.status().message);
    if (!sameEntries(back, wanted) || splitNamads(back.value(IniSection, IniKey)) != symbols)
        return fail(QStringLiteral("the watch list written to %1 is incomplete").arg(temp));
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QStringLiteral("cannot replace %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    return {};
}

} // namespace Basket
