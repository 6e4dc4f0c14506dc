#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Turns ":name" placeholders into '?' markers for a prepared statement.
//
// A placeholder is a ':' followed by one or more name characters (letters, digits,
// '_'). Left untouched: text inside '...', "..." and `...` (with doubled quotes and
// backslash escapes), comments ("-- " or "#" to the end of the line, "/* ... */"),
// "::", and a ':' not followed by a name character. Every occurrence becomes its own
// marker, so a name used twice is bound twice.
namespace qmysql {

class NamedSql
{
public:
    explicit NamedSql(const QString &sql);

    const QByteArray &converted() const { return m_converted; } // UTF-8, with '?'
    // The placeholder names in marker order, as written in the statement.
    const QList<QString> &names() const { return m_names; }

private:
    QByteArray m_converted;
    QList<QString> m_names;
};

// True when a parameter's name stands for a placeholder's: the two compare
// equal without case, as QString::compare(Qt::CaseInsensitive) has it. Plain
// ASCII names, the usual ones, are compared here at once.
bool sameParamName(const QString &a, const QString &b);

} // namespace qmysql
