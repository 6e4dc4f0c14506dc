#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The catalog of SQL statements that the client sends to the application server.
// The windows use these constants as their SQL texts, and the server runs nothing
// else: the fixed texts of statements/catalog.inc plus every text the screening
// builder can produce.
namespace Statements {

enum class Access {
    Open,     // anyone may run it
    SignedIn, // needs a signed-in user code
    Owner,    // needs a signed-in code equal to the owner parameter's value
};

struct Statement
{
    QString name;            // the constant's name ("ChatConversation")
    QString text;            // the exact SQL text
    Access access = Access::Open;
    QString ownerParam;      // "order_id", "order_id1" or "order_id2" for Owner
    QStringList numericParams; // placeholder names bound as numbers
    bool write = false;      // insert, update, replace or delete (no rows)
};

// One constant per fixed statement: Statements::ChatConversation and so on.
#define QUARVEL_STATEMENT(Name, A, O, N, Text) inline const QString Name = QStringLiteral(Text);
#include "common/statements/catalog.inc"
#undef QUARVEL_STATEMENT

// The fixed statements, in catalog order.
const QList<Statement> &fixedStatements();
// The screening statements (all of them Open reads), from the screening builder.
QList<Statement> screeningStatements();
// Both lists: what the server accepts.
QList<Statement> allStatements();

// The fixed statement of that name, or null.
const Statement *findByName(const QString &name);

// True for a text that writes (it begins with insert, update, replace or delete).
bool isWriteText(const QString &text);

} // namespace Statements
