/*
 * Helpers shared by the account and chat window tests, in two groups. The first reads and writes
 * the shared test database through ClientTestEnv's single instance: the demo user's accounts row,
 * the outbox, the chat table and any other query. In the rows these helpers read back, SQL NULL
 * becomes an empty string so results compare as plain text. The second drives the UI and the event
 * loop: typing key by key, running an action once a window is visible, waiting on a condition,
 * today's Persian date and counts in the server's log. whenVisible and cancelWaits share one
 * generation counter, so cancelWaits stops every poll started before it.
 */
#include "accountfixture.h"

#include <QCalendar>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace accounttest {

namespace {

TestDatabase &db()
{
    return ClientTestEnv::instance().database();
}

// NULL reads as an empty string, so a NULL column and a '' column compare alike.
QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The letters as the demo data stores them (Arabic yeh and keheh).
QString arabic(QString s)
{
    // Only these two letters are swapped; every other character passes through unchanged.
    s.replace(QChar(0x06CC), QChar(0x064A));
    s.replace(QChar(0x06A9), QChar(0x0643));
    return s;
}

} // namespace

Account demoAccount()
{
    // The demo data stores names with Arabic yeh and keheh.
    return Account{arabic(QStringLiteral("کاربر")), arabic(QStringLiteral("نمایشی")), QStringLiteral("09120000000"),
                   QStringLiteral("demo@quarvel.example"), QStringLiteral("1"), QStringLiteral("1")};
}

// All six columns of the demo user's row are overwritten, so a field left empty in the struct
// writes an empty string.
void setAccount(const Account &a)
{
    db().exec(QStringLiteral("update accounts set name=:name, family=:family, tel=:tel, email=:email, "
                             "email_verified=:ev, phone_verified=:pv where order_id=:id"),
              {{QStringLiteral("name"), a.name},
               {QStringLiteral("family"), a.family},
               {QStringLiteral("tel"), a.tel},
               {QStringLiteral("email"), a.email},
               {QStringLiteral("ev"), a.emailVerified},
               {QStringLiteral("pv"), a.phoneVerified},
               {QStringLiteral("id"), ClientTestEnv::demoUserCode()}});
}

// With no row for the demo user the result is a default Account whose fields are all empty. The
// selected columns follow the struct's field order.
Account account()
{
    const qdata::ResultSet rs =
        db().query(QStringLiteral("select name, family, tel, email, email_verified, phone_verified from accounts "
                                  "where order_id=:id"),
                   {{QStringLiteral("id"), ClientTestEnv::demoUserCode()}});
    if (rs.rows.isEmpty())
        return {};
    const QList<QVariant> &r = rs.rows.first();
    return Account{text(r.at(0)), text(r.at(1)), text(r.at(2)), text(r.at(3)), text(r.at(4)), text(r.at(5))};
}

// The order by id returns the rows in the order they were inserted. A nonzero is_html becomes
// true, and a NULL subject or body becomes empty text.
QList<OutboxRow> outbox(const QString &kind)
{
    const qdata::ResultSet rs = db().query(
        QStringLiteral("select kind, recipient, template, subject, body, is_html from outbox where kind=:kind order by id"),
        {{QStringLiteral("kind"), kind}});
    QList<OutboxRow> out;
    for (const QList<QVariant> &r : rs.rows)
        out.append(OutboxRow{text(r.at(0)), text(r.at(1)), text(r.at(2)), text(r.at(3)), text(r.at(4)),
                             r.at(5).toInt() != 0});
    return out;
}

void clearOutbox()
{
    db().exec(QStringLiteral("delete from outbox"));
}

void fillVerificationQuota(int count)
{
    // One minute back keeps every inserted row inside a window of an hour.
    const qint64 minuteAgo = QDateTime::currentSecsSinceEpoch() - 60;
    // Each filler row uses a fixed recipient and the body '000000', so sentCode for another mobile
    // never returns one of them.
    for (int i = 0; i < count; ++i)
        db().exec(QStringLiteral("insert into outbox (kind, order_id, recipient, template, body, created_unix) "
                                 "values ('sms', :id, '09129999999', 'verify_tel', '000000', :t)"),
                  {{QStringLiteral("id"), ClientTestEnv::demoUserCode()}, {QStringLiteral("t"), minuteAgo}});
}

QString sentCode(const QString &mobile)
{
    // The row with the highest id is the latest. With none, the result is an empty string.
    const qdata::ResultSet rs = db().query(
        QStringLiteral("select body from outbox where kind='sms' and template='verify_tel' and recipient=:r "
                       "order by id desc limit 1"),
        {{QStringLiteral("r"), mobile}});
    return rs.rows.isEmpty() ? QString() : text(rs.rows.first().at(0));
}

void clearChat()
{
    db().exec(QStringLiteral("delete from chat"));
}

void insertChat(const ChatRow &r)
{
    // Every ChatRow field is bound by name, empty strings included.
    db().exec(QStringLiteral("insert into chat (order_id1, from_name, order_id2, to_name, message, date, time, "
                             "unix_time, version, viewed) values (:o1, :f, :o2, :t, :m, :d, :tm, :u, :v, :vw)"),
              {{QStringLiteral("o1"), r.orderId1},
               {QStringLiteral("f"), r.from},
               {QStringLiteral("o2"), r.orderId2},
               {QStringLiteral("t"), r.toName},
               {QStringLiteral("m"), r.message},
               {QStringLiteral("d"), r.date},
               {QStringLiteral("tm"), r.time},
               {QStringLiteral("u"), r.unixTime},
               {QStringLiteral("v"), r.version},
               {QStringLiteral("vw"), r.viewed}});
}

// Date and time come from unixTime and are not a real calendar reading. For 1700000000, 1700000000
// % 28 = 20 gives the day "1403/02/21", and % 60 = 20 gives "12:20:00". The tests order chat rows
// by unix_time, not by these texts. orderId1 "00000000" marks the staff side. toName and version
// stay empty.
ChatRow staffReply(const QString &userCode, const QString &message, qint64 unixTime, const QString &viewed)
{
    ChatRow r;
    r.from = QStringLiteral("Quarvel");
    r.orderId1 = QStringLiteral("00000000");
    r.orderId2 = userCode;
    r.message = message;
    r.date = QStringLiteral("1403/02/%1").arg(unixTime % 28 + 1, 2, 10, QLatin1Char('0'));
    r.time = QStringLiteral("12:%1:00").arg(unixTime % 60, 2, 10, QLatin1Char('0'));
    r.unixTime = unixTime;
    r.viewed = viewed;
    return r;
}

ChatRow ownMessage(const QString &message, qint64 unixTime)
{
    // The sender is the demo user's name and family joined by a space, in the stored letters, as
    // demoAccount gives them.
    ChatRow r;
    r.from = arabic(QStringLiteral("کاربر نمایشی"));
    r.orderId1 = ClientTestEnv::demoUserCode();
    r.orderId2 = QStringLiteral("00000000");
    r.toName = QStringLiteral("Quarvel");
    r.message = message;
    // Same derivation as in staffReply, but in month 01 and at hour 09.
    r.date = QStringLiteral("1403/01/%1").arg(unixTime % 28 + 1, 2, 10, QLatin1Char('0'));
    r.time = QStringLiteral("09:%1:00").arg(unixTime % 60, 2, 10, QLatin1Char('0'));
    r.unixTime = unixTime;
    r.viewed = QStringLiteral("0");
    r.version = QStringLiteral("3.4.0.0");
    return r;
}

QList<ChatRow> chatRows()
{
    // The selected columns follow ChatRow's field order, so the row is read by position.
    const qdata::ResultSet rs = db().query(
        QStringLiteral("select from_name, order_id1, order_id2, message, date, time, unix_time, viewed, to_name, version "
                       "from chat order by unix_time, id"));
    QList<ChatRow> out;
    for (const QList<QVariant> &r : rs.rows)
        out.append(ChatRow{text(r.at(0)), text(r.at(1)), text(r.at(2)), text(r.at(3)), text(r.at(4)), text(r.at(5)),
                           r.at(6).toLongLong(), text(r.at(7)), text(r.at(8)), text(r.at(9))});
    return out;
}

QList<QStringList> rows(const QString &sql)
{
    const qdata::ResultSet rs = db().query(sql);
    QList<QStringList> out;
    for (const QList<QVariant> &r : rs.rows) {
        QStringList line;
        for (const QVariant &v : r)
            line.append(text(v));
        out.append(line);
    }
    return out;
}

// Each character is sent as a press and a release that carry the character as text and Key_unknown
// as the key. The widget therefore gets the text whether or not the letter has a Qt key code.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

namespace {
// Raised by cancelWaits. Each poll remembers the value it started with and gives up once the
// counter has moved.
int g_generation = 0;
} // namespace

// The poll keeps itself alive through the shared_ptr it captures. Setting *poll to null on every
// exit breaks that cycle. It stops when the widget is destroyed, after 20 seconds or after
// cancelWaits, and otherwise checks again every 5 ms. action runs at most once.
void whenVisible(QWidget *window, std::function<void()> action)
{
    auto poll = std::make_shared<std::function<void()>>();
    QPointer<QWidget> target(window);
    const int generation = g_generation;
    const QDeadlineTimer deadline(20000);
    *poll = [target, action, poll, deadline, generation] {
        if (!target || deadline.hasExpired() || generation != g_generation) {
            *poll = nullptr; // lets the poll go
            return;
        }
        if (target->isVisible()) {
            action();
            *poll = nullptr;
            return;
        }
        // The poll may have been cleared while this timer was pending, so the call is made only
        // while it is still set.
        QTimer::singleShot(5, [poll] {
            if (*poll)
                (*poll)();
        });
    };
    // With a zero delay the first check runs from the event loop after the caller moves on, for
    // example once a modal window's own loop has started.
    QTimer::singleShot(0, [poll] { (*poll)(); });
}

void cancelWaits()
{
    ++g_generation;
}

// QTest::qWaitFor keeps processing events between checks, so queued work can make the condition
// true.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

QString persianToday()
{
    // Qt's Jalali calendar writes the date zero-padded, as in "1403/01/01".
    return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"), QCalendar(QCalendar::System::Jalali));
}

int serverCalls(const QString &statement)
{
    // Every occurrence anywhere in the whole log counts, including inside a longer name.
    const QString log = ClientTestEnv::instance().server().log();
    return int(log.count(statement));
}

} // namespace accounttest
