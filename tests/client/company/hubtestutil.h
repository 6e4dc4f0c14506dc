#pragma once

#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "platform/data/dataset.h"
#include "platform/data/resultset.h"
#include "platform/ui/messagebox.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

// Small in-memory results and a program of one main window and one server
// data module whose chains read from memory, for the hub's tests.
namespace hubtest {

inline qdata::ColumnInfo col(const char *name, qdata::FieldType type = qdata::FieldType::String)
{
    return qdata::ColumnInfo{QString::fromUtf8(name), type, 0};
}

inline qdata::ResultSet result(std::initializer_list<qdata::ColumnInfo> columns,
                               std::initializer_list<QVariantList> rows)
{
    qdata::ResultSet rs;
    rs.columns = QList<qdata::ColumnInfo>(columns);
    for (QVariantList r : rows) {
        while (r.size() < rs.columns.size())
            r.append(QVariant()); // short rows end in nulls
        rs.rows.append(r);
    }
    return rs;
}

// One field over the whole view; "<null>" for a null value.
inline QStringList column(qdata::DataSet &ds, const char *field)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out.append(ds.FieldByName(field)->IsNull() ? QStringLiteral("<null>") : ds.FieldByName(field)->AsString());
    return out;
}

inline QVariant null()
{
    return QVariant();
}

// The company list's columns as the start-up query brings them.
inline qdata::ResultSet companies(std::initializer_list<QVariantList> rows)
{
    return result({col("namad"), col("name"), col("industry"), col("type"), col("tse_code"), col("code"),
                   col("eng_url"), col("inscode"), col("market2"), col("shenavar"), col("last_month_rep"),
                   col("last_season_rep"), col("industry_rate"), col("nav")},
                  rows);
}

// A query that a chain sent: SQL text and the pairs.
struct SentQuery
{
    QString sql;
    QList<QPair<QString, QString>> pairs;
    QString value(const QString &name) const
    {
        for (const auto &p : pairs) {
            if (p.first == name)
                return p.second;
        }
        return QString();
    }
};

// mainFrm and DmServer for the test's lifetime; every chain answers from a
// result the test gives and records what it was sent.
class Program
{
public:
    Program()
    {
        m_main = std::make_unique<TmainFrm>();
        m_dm = std::make_unique<TDmServer>();
        mainFrm = m_main.get();
        DmServer = m_dm.get();
        qui::setMessageHook([this](qui::MessageKind kind, const QString &, const QString &text) {
            messages.append({kind, text});
            return QMessageBox::Ok;
        });
    }
    ~Program()
    {
        qui::setMessageHook({});
        DmServer = nullptr;
        mainFrm = nullptr;
    }
    Q_DISABLE_COPY_MOVE(Program)

    TmainFrm &main() { return *m_main; }
    TDmServer &dm() { return *m_dm; }

    // The chain answers every open with `rows` (the result may be changed later).
    void answer(qdata::DataSet &ds, TSqlServerMethod &method, qdata::ResultSet rows)
    {
        auto holder = std::make_shared<qdata::ResultSet>(std::move(rows));
        m_answers[&ds] = holder;
        ds.SetSource([this, &method, holder] {
            SentQuery q;
            q.sql = method.SqlText();
            for (int n = 1; n <= method.PairCount(); ++n) {
                const auto p = method.Pair(n);
                if (!p.first.isEmpty())
                    q.pairs.append(p);
            }
            sent.append(q);
            return *holder;
        });
    }
    void setAnswer(qdata::DataSet &ds, qdata::ResultSet rows) { *m_answers.value(&ds) = std::move(rows); }

    // The chain answers every open with what `reply` makes of the query.
    void answerWith(qdata::DataSet &ds, TSqlServerMethod &method,
                    std::function<qdata::ResultSet(const SentQuery &)> reply)
    {
        ds.SetSource([this, &method, reply] {
            SentQuery q;
            q.sql = method.SqlText();
            for (int n = 1; n <= method.PairCount(); ++n) {
                const auto p = method.Pair(n);
                if (!p.first.isEmpty())
                    q.pairs.append(p);
            }
            sent.append(q);
            return reply(q);
        });
    }
    // Queries sent with this SQL text.
    int sentCount(const QString &sql) const
    {
        int n = 0;
        for (const SentQuery &q : sent)
            n += q.sql == sql ? 1 : 0;
        return n;
    }

    // Opens the company list from memory.
    void openCompanies(qdata::ResultSet rows)
    {
        answer(m_dm->companyCTbl, m_dm->companySqlServerMethod, std::move(rows));
        m_dm->companyCTbl.Open();
        sent.clear();
    }

    struct Message
    {
        qui::MessageKind kind;
        QString text;
    };
    QList<Message> messages;
    QList<SentQuery> sent;

private:
    std::unique_ptr<TmainFrm> m_main;
    std::unique_ptr<TDmServer> m_dm;
    QHash<qdata::DataSet *, std::shared_ptr<qdata::ResultSet>> m_answers;
};

} // namespace hubtest
