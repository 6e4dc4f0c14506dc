#pragma once

#include "clienttestenv.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

// What the account and support window tests share: the demo user's accounts
// row, the outbox and the chat table read and written straight in the test
// database, and a way to act inside a modal window once it is up.
namespace accounttest {

struct Account
{
    QString name;
    QString family;
    QString tel;
    QString email;
    QString emailVerified;
    QString phoneVerified;
};

// The demo user's row as the demo data has it.
Account demoAccount();
// Writes the demo user's row.
void setAccount(const Account &account);
// Reads it back.
Account account();

struct OutboxRow
{
    QString kind;
    QString recipient;
    QString templateName;
    QString subject;
    QString body;
    bool html = false;
};
// The outbox rows of a kind ("sms" or "email"), oldest first.
QList<OutboxRow> outbox(const QString &kind);
void clearOutbox();
// `count` verification messages for the demo user sent a minute ago, as the
// hourly limit counts them.
void fillVerificationQuota(int count);

// The body of the latest verification SMS to `mobile`: the code.
QString sentCode(const QString &mobile);

struct ChatRow
{
    QString from;       // from_name
    QString orderId1;
    QString orderId2;
    QString message;
    QString date;
    QString time;
    qint64 unixTime = 0;
    QString viewed;
    QString toName;
    QString version;
};
// The demo user's conversation and every other row of the table go.
void clearChat();
void insertChat(const ChatRow &row);
// A staff reply to `userCode`.
ChatRow staffReply(const QString &userCode, const QString &message, qint64 unixTime, const QString &viewed = "0");
// A message of the demo user.
ChatRow ownMessage(const QString &message, qint64 unixTime);
// Every row of the table, ordered by unix_time then id.
QList<ChatRow> chatRows();

// The rows of a query as text, for checks.
QList<QStringList> rows(const QString &sql);

// Types `text` into `widget` key by key, Persian letters too.
void typeText(QWidget *widget, const QString &text);

// Runs `action` once `window` is visible (polling the event loop), so that a
// test can act inside a modal window that the code under test opens.
void whenVisible(QWidget *window, std::function<void()> action);
// Drops every action still waiting (at the end of a test).
void cancelWaits();
// Waits until `condition` holds; false on the time-out.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000);

// Today's Persian date by Qt's own Jalali calendar, "yyyy/mm/dd".
QString persianToday();

// How often the server's log names `statement` so far.
int serverCalls(const QString &statement);

} // namespace accounttest
