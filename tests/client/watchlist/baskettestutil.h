/*
 * Declares the watch-list table with the same fields and indexes the server data module uses, and
 * adds small test helpers. The helpers read one column of a data set as strings, write or read a
 * whole file, and split a space-separated list. Tests compare the table, the list file and
 * expected lists through these helpers.
 */
#pragma once

#include "platform/data/dataset.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A watch-list table declared as the server data module declares it, and small
// file helpers for a data folder.
namespace baskettest {

// Adds namad, enabled, url and ten 100-character fields. The loop runs i from 0 to 9, so
// "Field0%1" names them Field00 to Field09. It then indexes on namad and Field00 and makes namad
// the active index.
inline void declareBasket(qdata::DataSet &t)
{
    t.AddField(qdata::FieldDef::string(QStringLiteral("namad"), 20));
    t.AddField(qdata::FieldDef::data(QStringLiteral("enabled"), qdata::FieldType::Boolean));
    t.AddField(qdata::FieldDef::string(QStringLiteral("url"), 200));
    for (int i = 0; i <= 9; ++i)
        t.AddField(qdata::FieldDef::string(QStringLiteral("Field0%1").arg(i), 100));
    t.AddIndex(QStringLiteral("namad"), QStringLiteral("namad"));
    t.AddIndex(QStringLiteral("field00"), QStringLiteral("Field00"));
    t.SetIndexFieldNames(QStringLiteral("namad"));
}

// Reads one field from every record in record order. For example, a table holding A, B gives {"A",
// "B"}, and an empty table gives an empty list.
inline QStringList fieldValues(const qdata::DataSet &t, const char *field)
{
    QStringList out;
    const int f = t.FieldIndex(QLatin1String(field));
    for (int r = 0; r < t.RecordCount(); ++r)
        out << t.ValueAt(r, f).toString();
    return out;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A file that cannot be opened stops the whole test program, so no test runs on a list file
    // that was never written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, not an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QStringList list(const char *spaceSeparated)
{
    return QString::fromUtf8(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace baskettest
