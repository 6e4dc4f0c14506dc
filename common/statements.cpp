/*
 * Builds the server's list of accepted statements. The fixed entries are expanded once from
 * catalog.inc through the QUARVEL_STATEMENT macro and cached in a function-local static. After
 * them comes one numbered entry for each text the screening builder enumerates. findByName()
 * searches only the fixed list and returns a pointer into that static list, which lives until the
 * program ends.
 */
#include "common/statements.h"

#include "common/tessavarsql.h"

#include <QRegularExpression>

namespace Statements {

namespace {

Statement make(const char *name, Access access, const char *owner, const char *numeric, const QString &text)
{
    Statement s;
    s.name = QLatin1String(name);
    s.text = text;
    s.access = access;
    s.ownerParam = QLatin1String(owner);
    // The numeric names come as one space-separated string. Repeated spaces are skipped, so "a  b"
    // gives two names.
    s.numericParams = QString::fromLatin1(numeric).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    s.write = isWriteText(text);
    return s;
}

} // namespace

bool isWriteText(const QString &text)
{
    // Only the first word after leading whitespace counts. The \b keeps words such as "updated"
    // from matching, and a select or any other statement is a read.
    static const QRegularExpression write(QStringLiteral("^\\s*(insert|update|replace|delete)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return write.match(text).hasMatch();
}

const QList<Statement> &fixedStatements()
{
    static const QList<Statement> list = [] {
        QList<Statement> l;
#define QUARVEL_STATEMENT(Name, A, O, N, Text) l.append(make(#Name, Access::A, O, N, QStringLiteral(Text)));
#include "common/statements/catalog.inc"
#undef QUARVEL_STATEMENT
        return l;
    }();
    return list;
}

QList<Statement> screeningStatements()
{
    const QStringList numeric = tessavarNumericParams();
    QList<Statement> out;
    const QStringList texts = enumerateTessavarSql();
    out.reserve(texts.size());
    int n = 0;
    for (const QString &text : texts) {
        Statement s;
        // Screening entries are named by position from Tessavar#1 upwards. They keep the default
        // Open access, no owner parameter and write false.
        s.name = QStringLiteral("Tessavar#%1").arg(++n);
        s.text = text;
        s.numericParams = numeric;
        out.append(s);
    }
    return out;
}

QList<Statement> allStatements()
{
    QList<Statement> all = fixedStatements();
    all += screeningStatements();
    return all;
}

const Statement *findByName(const QString &name)
{
    for (const Statement &s : fixedStatements()) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

} // namespace Statements
