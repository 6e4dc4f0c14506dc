/*
 * Reads and writes the watch list's ini file. IniSnapshot reads the file once, keeping its raw
 * bytes and parsed entries, and readIni and writeIni work from such a snapshot. A write copies the
 * old file beside it as "Basket.ini.new", sets the list key in that copy, saves it, reads it back
 * and compares it with the intended entries, and only then renames it over the original.
 */
#include "client/screening/basketfile.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Basket {

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as no bytes, the same as an empty file.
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
        // Keys are compared as lists, so their order within a section must match too.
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

IniSnapshot::IniSnapshot(const QString &folder) : m_path(iniPath(folder))
{
    QFile file(m_path);
    m_exists = file.exists();
    // A missing file is no error: the snapshot holds an empty ini for the path and no bytes, so a
    // write starts from nothing.
    if (!m_exists) {
        m_ini.emplace(m_path);
        return;
    }
    // Read as qui::IniFile reads it, with the same messages.
    if (!file.open(QIODevice::ReadOnly)) {
        m_status = {false, file.errorString()};
        return;
    }
    m_bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_status = {false, file.errorString()};
        return;
    }
    m_ini.emplace(m_path, m_bytes);
    // A parse failure keeps the parsed ini but fails the status, and symbols() and writeIni then
    // refuse it.
    if (!m_ini->status().ok())
        m_status = {false, m_ini->status().message};
}

QStringList IniSnapshot::symbols() const
{
    return m_status.ok && m_ini ? splitNamads(m_ini->value(IniSection, IniKey)) : QStringList();
}

FileResult readIni(const QString &folder, QStringList *symbols, bool *exists)
{
    const IniSnapshot ini(folder);
    // `exists` is set even when the read then fails.
    if (exists)
        *exists = ini.exists();
    if (!ini.status().ok)
        return ini.status();
    if (symbols)
        *symbols = ini.symbols();
    return {};
}

FileResult writeIni(const QString &folder, const QStringList &symbols)
{
    return writeIni(IniSnapshot(folder), symbols);
}

FileResult writeIni(const IniSnapshot &snapshot, const QStringList &symbols)
{
    if (!snapshot.m_status.ok || !snapshot.m_ini)
        return snapshot.m_status;
    const QString &target = snapshot.m_path;
    // `wanted` is the old entries with the new value; the read-back file is compared with it at
    // the end.
    qui::IniFile wanted = *snapshot.m_ini;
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
        // A copy of the old file, from the bytes read, with its permissions.
        QFile copy(temp);
        // NewOnly fails if the temporary file reappeared after the removal above; the permissions
        // are copied so the file that replaces the old one keeps them.
        const bool copied = copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)
                            && copy.write(snapshot.m_bytes) == snapshot.m_bytes.size() && copy.flush()
                            && copy.setPermissions(QFile::permissions(target));
        copy.close();
        if (!copied || copy.error() != QFileDevice::NoError)
            return fail(QStringLiteral("cannot copy %1").arg(target));
        // The copy is read back from disk and must equal the snapshot's bytes exactly.
        if (fileBytes(temp) != snapshot.m_bytes)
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
    // Both the whole entry set and the list must match: "A;B;" written for symbols A, B must split
    // back to A, B.
    if (!sameEntries(back, wanted) || splitNamads(back.value(IniSection, IniKey)) != symbols)
        return fail(QStringLiteral("the watch list written to %1 is incomplete").arg(temp));
    // The temporary file lies in the target's folder, so rename replaces the old file in one step.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QStringLiteral("cannot replace %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    return {};
}

} // namespace Basket
