/*
 * Indexes the owned statement list by exact text, so find returns a pointer into that list, or
 * null for any other text.
 */
#include "server/statementregistry.h"

StatementRegistry::StatementRegistry() : StatementRegistry(Statements::allStatements()) {}

StatementRegistry::StatementRegistry(const QList<Statements::Statement> &statements) : m_statements(statements)
{
    m_byText.reserve(m_statements.size());
    // When two statements share a text, the later one replaces the earlier in the index.
    for (qsizetype i = 0; i < m_statements.size(); ++i)
        m_byText.insert(m_statements.at(i).text, i);
}

const Statements::Statement *StatementRegistry::find(const QString &text) const
{
    const auto it = m_byText.constFind(text);
    return it == m_byText.constEnd() ? nullptr : &m_statements.at(*it);
}
