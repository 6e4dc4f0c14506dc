#include "common/statements.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using Statements::Access;
using Statements::Statement;

namespace {

// The ":name" placeholders of a text, lower-cased.
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(":([A-Za-z0-9_]+)"));
    QSet<QString> names;
    for (const QRegularExpressionMatch &m : re.globalMatch(text))
        names.insert(m.captured(1).toLower());
    return names;
}

bool touches(const QString &text, const char *table)
{
    const QRegularExpression re(QStringLiteral("\\b(from|into|update)\\s+%1\\b").arg(QLatin1String(table)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

} // namespace

TEST(StatementCatalog, NamesAndTextsAreUnique)
{
    QSet<QString> names;
    QSet<QString> texts;
    for (const Statement &s : Statements::allStatements()) {
        EXPECT_FALSE(names.contains(s.name)) << s.name.toStdString();
        EXPECT_FALSE(texts.contains(s.text)) << "two entries share the text of " << s.name.toStdString();
        names.insert(s.name);
        texts.insert(s.text);
    }
    EXPECT_GT(Statements::screeningStatements().size(), 100);
}

TEST(StatementCatalog, ConstantsAreTheCatalogTexts)
{
    const std::pair<const char *, const QString *> named[] = {
        {"ChatConversation", &Statements::ChatConversation},
        {"MajmaUpcoming", &Statements::MajmaUpcoming},
        {"TradesStoreToday", &Statements::TradesStoreToday},
        {"InformationOtherNotices", &Statements::InformationOtherNotices},
    };
    for (const auto &[name, text] : named) {
        const Statement *s = Statements::findByName(QLatin1String(name));
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->text, *text);
    }
    // The texts keep the windows' line breaks and blanks.
    EXPECT_EQ(Statements::InformationOtherNotices,
              QStringLiteral("select * from information\r\nwhere (enabled=:enabled) and (show_type<>:show_type)  "
                             "and (message_type<>:message_type)"));
    EXPECT_EQ(Statements::findByName(QStringLiteral("NoSuchStatement")), nullptr);
}

TEST(StatementCatalog, WritesAndPrivateTablesNeedIdentity)
{
    for (const Statement &s : Statements::allStatements()) {
        const std::string name = s.name.toStdString();
        EXPECT_EQ(s.write, Statements::isWriteText(s.text)) << name;
        if (s.write) {
            EXPECT_NE(s.access, Access::Open) << name << " writes without a signed-in user";
        }
        const bool privateTable = touches(s.text, "accounts") || touches(s.text, "chat") || touches(s.text, "message");
        if (privateTable) {
            EXPECT_EQ(s.access, Access::Owner) << name;
        }
        if (s.access == Access::Owner) {
            EXPECT_TRUE(QSet<QString>({"order_id", "order_id1", "order_id2"}).contains(s.ownerParam)) << name;
            EXPECT_TRUE(placeholders(s.text).contains(s.ownerParam)) << name << ": owner is no placeholder";
        } else {
            EXPECT_TRUE(s.ownerParam.isEmpty()) << name;
        }
    }
}

TEST(StatementCatalog, NumericParametersArePlaceholders)
{
    for (const Statement &s : Statements::fixedStatements()) {
        const QSet<QString> names = placeholders(s.text);
        for (const QString &n : s.numericParams)
            EXPECT_TRUE(names.contains(n.toLower())) << s.name.toStdString() << ": " << n.toStdString();
    }
    // Day numbers, Unix times, years and months compared in a statement are numbers.
    const std::pair<const char *, const char *> expected[] = {
        {"TradesSince", "intDate"}, {"MajmaUpcoming", "intdate"}, {"CompaniesSeasonReports", "upd1"},
        {"CompaniesAllReports", "upd2"}, {"SeasonProfitSince", "end_to_dateInt"}, {"ForushShares", "month"},
    };
    for (const auto &[name, param] : expected) {
        const Statement *s = Statements::findByName(QLatin1String(name));
        ASSERT_NE(s, nullptr) << name;
        EXPECT_TRUE(s->numericParams.contains(QLatin1String(param))) << name;
    }
}

TEST(StatementCatalog, WriteDetection)
{
    const std::pair<const char *, bool> cases[] = {
        {"insert into chat (a) values (:a)", true}, {"  UPDATE accounts set x=1", true},
        {"replace into TRADES (namad) values (:n)", true}, {"delete from x", true},
        {"select * from updates", false}, {"SELECT * FROM chat", false}, {"updated_rows", false},
    };
    for (const auto &[text, write] : cases)
        EXPECT_EQ(Statements::isWriteText(QLatin1String(text)), write) << text;
}
