/*
 * Builds the database parameters of a call from name/value pairs, checks the pairs of a write
 * against its statement's placeholders, and turns text into numbers. For a write, splitLists makes
 * pairs from the "^"-joined lists, namesArePlaceholders checks them, and fromPairs binds them.
 * Numeric parameters become qint64 or double values, and a blank numeric value becomes a null
 * QVariant.
 */
#include "server/parambinder.h"

#include "platform/mysql/namedsql.h"

#include <QRegularExpression>
#include <QSet>

namespace ParamBinder {

bool toNumber(const QString &text, QVariant *out)
{
    // At most 18 digits, so toLongLong cannot overflow; a longer run of digits falls to the
    // decimal pattern and is bound as a double. Example: "12" gives the integer 12, "1e3" and
    // "0.5" give doubles, and "1,5" is refused.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (integer.match(t).hasMatch()) {
        *out = QVariant(t.toLongLong());
        return true;
    }
    if (decimal.match(t).hasMatch()) {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok) {
            *out = QVariant(d);
            return true;
        }
    }
    return false;
}

bool valueOf(const QList<Pair> &pairs, const QString &name, QString *value)
{
    for (const Pair &p : pairs) {
        if (!p.first.isEmpty() && p.first.compare(name, Qt::CaseInsensitive) == 0) {
            *value = p.second;
            return true;
        }
    }
    return false;
}

bool fromPairs(const Statements::Statement &statement, const QList<Pair> &pairs, qmysql::Params *out,
               QString *error)
{
    out->clear();
    for (const Pair &p : pairs) {
        // Pairs with an empty name are dropped without an error; a repeated name is appended
        // again, not merged.
        if (p.first.isEmpty())
            continue;
        bool numeric = false;
        for (const QString &n : statement.numericParams) {
            if (n.compare(p.first, Qt::CaseInsensitive) == 0) {
                numeric = true;
                break;
            }
        }
        if (!numeric) {
            out->append({p.first, QVariant(p.second)});
            continue;
        }
        // A blank value for a numeric parameter binds as NULL instead of failing the number check.
        if (p.second.trimmed().isEmpty()) {
            out->append({p.first, QVariant()});
            continue;
        }
        QVariant number;
        if (!toNumber(p.second, &number)) {
            *error = QStringLiteral("parameter :%1 needs a number").arg(p.first);
            return false;
        }
        out->append({p.first, number});
    }
    return true;
}

bool splitLists(const QString &names, const QString &values, QList<Pair> *out, QString *error)
{
    out->clear();
    const QChar caret(QLatin1Char('^'));
    const QStringList n = names.isEmpty() ? QStringList() : names.split(caret);
    // split() of an empty text yields one empty entry, so empty names are tested apart. Both empty
    // gives zero pairs; names "" with values "x" gives 0 against 1 and fails; names "a" with
    // values "" gives the pair ("a", "").
    const QStringList v = names.isEmpty() && values.isEmpty() ? QStringList() : values.split(caret);
    if (n.size() != v.size()) {
        *error = QStringLiteral("%1 parameter names but %2 values; nothing was written").arg(n.size()).arg(v.size());
        return false;
    }
    for (qsizetype i = 0; i < n.size(); ++i)
        out->append({n.at(i), v.at(i)});
    return true;
}

bool namesArePlaceholders(const QString &sqlText, const QList<Pair> &pairs, QString *error)
{
    const qmysql::NamedSql named(sqlText);
    QSet<QString> placeholders;
    // Placeholders are lowercased, so ":Price" in the SQL matches "price" in the pairs.
    for (const QString &n : named.names())
        placeholders.insert(n.toLower());
    QSet<QString> given;
    for (const Pair &p : pairs) {
        const QString name = p.first.toLower();
        if (name.isEmpty()) {
            *error = QStringLiteral("a parameter name is empty; nothing was written");
            return false;
        }
        if (!placeholders.contains(name)) {
            *error = QStringLiteral(":%1 is not a parameter of this statement; nothing was written").arg(p.first);
            return false;
        }
        if (given.contains(name)) {
            *error = QStringLiteral(":%1 is given twice; nothing was written").arg(p.first);
            return false;
        }
        given.insert(name);
    }
    // Every placeholder must have been given, so a write never runs with a placeholder left
    // unbound.
    for (const QString &n : named.names()) {
        if (!given.contains(n.toLower())) {
            *error = QStringLiteral("no value for :%1; nothing was written").arg(n);
            return false;
        }
    }
    return true;
}

} // namespace ParamBinder
