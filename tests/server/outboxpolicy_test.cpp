#include "server/outboxpolicy.h"

#include <gtest/gtest.h>

TEST(OutboxPolicy, SmsRecipients)
{
    const QString own = QStringLiteral("09121234567");
    struct Case { const char *templ; const char *mobile; bool allowed; };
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
        EXPECT_EQ(why.isNull(), c.allowed) << c.templ << " " << c.mobile << ": " << why.toStdString();
    }
    EXPECT_FALSE(OutboxPolicy::refuseSms(QStringLiteral("simple"), own, QString()).isNull())
        << "a user without a number on record gets no SMS";
}

TEST(OutboxPolicy, EmailRecipients)
{
    const QStringList support = {QStringLiteral("help@example.org"), QStringLiteral("desk@example.org")};
    const QString own = QStringLiteral("ali@example.org");
    struct Case { const char *to; const char *cc; const char *bcc; bool allowed; };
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
    EXPECT_FALSE(OutboxPolicy::refuseEmail(QStringLiteral("x@example.org"), QString(), QString(), {}, QString()).isNull());
}
