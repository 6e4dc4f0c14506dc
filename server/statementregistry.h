#pragma once

#include "common/statements.h"

#include <QHash>
#include <QString>

// The statements the server runs: the client's catalog and every screening text,
// looked up by their exact text. Anything else is "statement not allowed".
class StatementRegistry
{
public:
    StatementRegistry();
    explicit StatementRegistry(const QList<Statements::Statement> &statements);

    // The entry of exactly this text, or null.
    const Statements::Statement *find(const QString &text) const;
    int size() const { return int(m_byText.size()); }

private:
    QList<Statements::Statement> m_statements;
    QHash<QString, qsizetype> m_byText;
};
