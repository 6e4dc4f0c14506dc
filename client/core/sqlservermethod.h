#pragma once

#include "platform/data/resultset.h"
#include "platform/remote/callahead.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace qremote {
class Connection;
}

// The server-method end of a dataset chain: it names the server method
// ("TServerMethods1.GetTable" or "TServerMethods1.GetTableTessavar1") and holds
// the method's parameters, `sqlText` and the name/value pairs, set by name.
// Fetching runs the method on the data connection, opening the connection
// first when it is closed.
class TSqlServerMethod
{
public:
    TSqlServerMethod(qremote::Connection *connection, const QString &serverMethodName);
    Q_DISABLE_COPY_MOVE(TSqlServerMethod)

    QString ServerMethodName() const { return m_method; }
    int PairCount() const { return m_pairCount; }

    // "sqlText", "param1".."paramN" or "paramVal1".."paramValN", any letter
    // case. An unknown name raises QuarvelError naming it.
    QString &ParamByName(const QString &name);
    QString ParamValue(const QString &name) const;

    void SetSqlText(const QString &text) { m_sqlText = text; }
    QString SqlText() const { return m_sqlText; }
    // Pair n (1-based).
    void SetPair(int n, const QString &name, const QString &value);
    QPair<QString, QString> Pair(int n) const;
    // All pairs empty, names and values.
    void ClearPairs();

    // Runs the method. Raises EServerMethodError on failure.
    qdata::ResultSet Fetch();
    // Sends the method's call with this text and these pairs now, on an open
    // connection, for a Fetch() of the same soon after to take its reply
    // while the guard lives. Raises nothing: a call not sent is not started.
    qremote::CallAhead StartFetch(const QString &sqlText, const QList<QPair<QString, QString>> &pairs);

    qremote::Connection *SQLConnection() const { return m_connection; }

private:
    qremote::Connection *m_connection;
    QString m_method;
    int m_pairCount;
    QString m_sqlText;
    QList<QPair<QString, QString>> m_pairs;
};
