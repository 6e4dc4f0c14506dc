/*
 * Tests the write rules that screen rows sent for a chat insert and for an account contact update,
 * plus the helpers that read and set values by name in any letter case. Each case table pairs an
 * input with the field its refusal text must name. Where that field is null, the rule must return
 * a null string and let the row through.
 */
#include "server/writerules.h"

#include <gtest/gtest.h>

using WriteRules::Pair;

namespace {

QList<Pair> chatRow(const QString &from, const QString &to2, const QString &toName)
{
    return {{QStringLiteral("order_id1"), QStringLiteral("ABCD1234")}, {QStringLiteral("from_name"), from},
            {QStringLiteral("order_id2"), to2},                         {QStringLiteral("to_name"), toName},
            {QStringLiteral("message"), QStringLiteral("hi")},          {QStringLiteral("viewed"), QStringLiteral("0")}};
}

} // namespace

TEST(WriteRules, AUsersChatRowGoesToTheStaff)
{
    const QString staff = QStringLiteral("Quarvel");
    const QString staffCode = QStringLiteral("00000000");
    struct Case { QList<Pair> row; const char *refusal; };
    // Only the first row passes. The sender must not carry the staff name, even in another letter
    // case or with a trailing space. The recipient must be the staff code and the staff name
    // exactly as written, so a lower-case to_name is refused.
    const Case cases[] = {
        {chatRow(QStringLiteral("Ali Rezaei"), staffCode, staff), nullptr},
        {chatRow(QStringLiteral("Quarvel"), staffCode, staff), "from_name"},      // a forged staff reply
        {chatRow(QStringLiteral("quarvel "), staffCode, staff), "from_name"},     // the database's comparison
        {chatRow(QStringLiteral("Ali"), QStringLiteral("WXYZ5678"), staff), "order_id2"}, // to another user
        {chatRow(QStringLiteral("Ali"), QString(), staff), "order_id2"},
        {chatRow(QStringLiteral("Ali"), staffCode, QStringLiteral("Sara")), "to_name"},
        {chatRow(QStringLiteral("Ali"), staffCode, QStringLiteral("quarvel")), "to_name"},
    };
    for (const Case &c : cases) {
        const QString why = WriteRules::refuseChatInsert(c.row);
        if (!c.refusal) {
            EXPECT_TRUE(why.isNull()) << why.toStdString();
        } else {
            EXPECT_TRUE(why.contains(QLatin1String(c.refusal))) << c.refusal << ": " << why.toStdString();
        }
    }
}

TEST(WriteRules, AccountContactsHaveTheirShape)
{
    struct Case { const char *tel; const char *email; bool withEmail; const char *refusal; };
    // Eleven digits pass, while ten digits or a trailing newline are refused. An email key with an
    // empty value is refused, but leaving the key out passes. The refusal text must start with the
    // field's name.
    const Case cases[] = {
        {"09121234567", "ali@example.org", true, nullptr},
        {"09121234567", "", false, nullptr},                    // the phone-only update has no email
        {"0912123456", "ali@example.org", true, "tel"},
        {"09121234567\n", "ali@example.org", true, "tel"},
        {"09121234567", "ali@example.org\r\nBcc: x@evil.net", true, "email"},
        {"09121234567", "ali@example.org, x@evil.net", true, "email"},
        {"09121234567", "", true, "email"},
    };
    for (const Case &c : cases) {
        QList<Pair> pairs = {{QStringLiteral("tel"), QString::fromUtf8(c.tel)},
                             {QStringLiteral("order_id"), QStringLiteral("ABCD1234")}};
        // The email key is upper case, so refuseContacts has to find it regardless of letter case.
        if (c.withEmail)
            pairs.append({QStringLiteral("EMAIL"), QString::fromUtf8(c.email)});
        const QString why = WriteRules::refuseContacts(pairs);
        if (!c.refusal) {
            EXPECT_TRUE(why.isNull()) << c.tel << " " << c.email << ": " << why.toStdString();
        } else {
            EXPECT_TRUE(why.startsWith(QLatin1String(c.refusal))) << c.tel << " " << c.email << ": " << why.toStdString();
        }
    }
}

TEST(WriteRules, AFlagIsKeptOnlyForAProvenContact)
{
    struct Case { const char *requested; bool proven; const char *stored; };
    const Case cases[] = {
        {"1", true, "1"}, {"1", false, "0"}, {"0", true, "0"}, {"", true, "0"}, {"2", true, "0"}, {" 1", true, "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WriteRules::storedFlag(QLatin1String(c.requested), c.proven), QLatin1String(c.stored))
            << c.requested << " " << c.proven;
}

TEST(WriteRules, ValuesAreFoundAndSetWhateverTheLetterCase)
{
    QList<Pair> pairs = {{QStringLiteral("Phone_Verified"), QStringLiteral("1")}, {QStringLiteral("tel"), QStringLiteral("x")}};
    EXPECT_EQ(WriteRules::value(pairs, QStringLiteral("phone_verified")), QStringLiteral("1"));
    EXPECT_TRUE(WriteRules::value(pairs, QStringLiteral("email")).isNull());
    // Setting by a differently cased name changes the existing pair's value and leaves the other
    // pair untouched.
    WriteRules::setValue(pairs, QStringLiteral("PHONE_verified"), QStringLiteral("0"));
    EXPECT_EQ(pairs[0].second, QStringLiteral("0"));
    EXPECT_EQ(pairs[1].second, QStringLiteral("x"));
}
