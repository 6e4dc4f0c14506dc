/*
 * Checks OutboxPolicy's rules for outgoing messages with table-driven cases. Each refuse function
 * returns a null QString to allow and a non-null reason to refuse, so every case compares isNull()
 * with its expected verdict. SMS cases pair a template name with a recipient and the user's proven
 * number. Email cases check a To/Cc/Bcc triple against the support list and the user's own
 * address. The shape and subject checks take a single text.
 */
#include "server/outboxpolicy.h"

#include <gtest/gtest.h>

TEST(OutboxPolicy, SmsRecipients)
{
    // own is the user's proven mobile. In these cases the simple template passes for this number
    // alone, while verify_tel takes any single well-formed number.
    const QString own = QStringLiteral("09121234567");
    struct Case { const char *templ; const char *mobile; bool allowed; };
    // A number must be eleven digits with nothing else. A ten-digit number, two numbers joined by
    // a comma and a dash inside the number are all refused. An unlisted template such as other is
    // refused even for the own number.
    const Case cases[] = {
        {"verify_tel", "09351234567", true},   // a new number being verified
        {"verify_tel", "09121234567", true},
        {"verify_tel", "0935123456", false},   // ten digits
        {"verify_tel", "09351234567,09121234567", false},
        {"verify_tel", "0935-123456", false},
        {"simple", "09121234567", true},       // the user's own number
        {"simple", "09351234567", false},
        {"other", "09121234567", false},
    };
    for (const Case &c : cases) {
        const QString why = OutboxPolicy::refuseSms(QLatin1String(c.templ), QLatin1String(c.mobile), own);
        // The refusal reason is streamed so that a wrong verdict shows why it was given.
        EXPECT_EQ(why.isNull(), c.allowed) << c.templ << " " << c.mobile << ": " << why.toStdString();
    }
    // A null own number means the user has no proven number, so simple is refused although the
    // recipient is well formed.
    EXPECT_FALSE(OutboxPolicy::refuseSms(QStringLiteral("simple"), own, QString()).isNull())
        << "a user without a proven number gets no simple SMS";
}

TEST(OutboxPolicy, EmailRecipients)
{
    // The allowed recipients here are the two support addresses plus own.
    const QStringList support = {QStringLiteral("help@example.org"), QStringLiteral("desk@example.org")};
    const QString own = QStringLiteral("ali@example.org");
    struct Case { const char *to; const char *cc; const char *bcc; bool allowed; };
    // To may hold several addresses split by comma or semicolon, matched in any letter case (HELP@
    // passes). A Cc or Bcc outside the allowed set refuses the message. So does an empty recipient
    // set, and so does a support address with more domain appended.
    const Case cases[] = {
        {"help@example.org,desk@example.org", "", "", true},
        {"HELP@example.org; ali@example.org", "", "", true},
        {"ali@example.org", "", "", true},
        {"help@example.org", "", "evil@example.org", false},
        {"help@example.org", "evil@example.org", "", false},
        {"", "", "", false},
        {"help@example.org.evil.net", "", "", false},
    };
    for (const Case &c : cases) {
        const QString why = OutboxPolicy::refuseEmail(QLatin1String(c.to), QLatin1String(c.cc), QLatin1String(c.bcc),
                                                      support, own);
        EXPECT_EQ(why.isNull(), c.allowed) << c.to << " | " << c.cc << " | " << c.bcc;
    }
    // With no support list and no own address, even a well-formed To is refused.
    EXPECT_FALSE(OutboxPolicy::refuseEmail(QStringLiteral("x@example.org"), QString(), QString(), {}, QString()).isNull());
}

TEST(OutboxPolicy, ContactShapes)
{
    struct Case { QString text; bool mobile; bool email; };
    // A mobile must be exactly eleven ASCII digits, with no space or line break around them. An
    // address must be one bare address with a single @ and text on both sides, and a non-ASCII
    // local part is allowed. It may have no space, display name, list separator or line break that
    // would start another header.
    const Case cases[] = {
        {QStringLiteral("09121234567"), true, false},
        {QStringLiteral("09121234567\n"), false, false},     // a line break after the number
        {QStringLiteral(" 09121234567"), false, false},
        {QStringLiteral("9121234567"), false, false},
        {QStringLiteral("091212345678"), false, false},
        {QStringLiteral("0912123456a"), false, false},
        {QString::fromUtf8("۰۹۱۲۱۲۳۴۵۶۷"), false, false},    // Persian digits are not ASCII digits
        {QStringLiteral("ali@example.org"), false, true},
        {QString::fromUtf8("علي@example.org"), false, true},
        {QStringLiteral("ali@example.org\r\nBcc: x@evil.net"), false, false},
        {QStringLiteral("ali@example.org,x@evil.net"), false, false},
        {QStringLiteral("ali@example.org;x@evil.net"), false, false},
        {QStringLiteral("ali @example.org"), false, false},
        {QStringLiteral("Ali <ali@example.org>"), false, false},
        {QStringLiteral("ali@@example.org"), false, false},
        {QStringLiteral("@example.org"), false, false},
        {QStringLiteral("ali@"), false, false},
        {QStringLiteral("ali@example.org\n"), false, false},
        {QString(), false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OutboxPolicy::isMobileNumber(c.text), c.mobile) << c.text.toStdString();
        EXPECT_EQ(OutboxPolicy::isEmailAddress(c.text), c.email) << c.text.toStdString();
    }
}

TEST(OutboxPolicy, SubjectIsOneLine)
{
    // A subject goes into a mail header, so any CR or LF, alone or paired, refuses it. An empty
    // subject is allowed.
    const std::pair<const char *, bool> cases[] = {
        {"support request 12AB", true}, {"", true}, {"a\r\nBcc: x@evil.net", false}, {"a\nb", false}, {"a\rb", false},
    };
    for (const auto &[subject, allowed] : cases)
        EXPECT_EQ(OutboxPolicy::refuseSubject(QString::fromUtf8(subject)).isNull(), allowed) << subject;
}
