/*
 * Checks that the statement registry holds exactly the fixed catalog plus the screening
 * statements, and that it matches a text only when it is identical character for character. The
 * test looks up one catalog statement by its text and one statement that the screening SQL builder
 * makes from criteria. It then tries a list of altered or foreign texts, and each of them must
 * find nothing.
 */
#include "server/statementregistry.h"

#include "common/tessavarsql.h"

#include <gtest/gtest.h>

TEST(StatementRegistry, AcceptsExactlyTheCatalogAndScreeningTexts)
{
    const StatementRegistry registry;
    // The count rules out any entry beyond the two lists, and any overlap between them.
    EXPECT_EQ(registry.size(), Statements::fixedStatements().size() + Statements::screeningStatements().size());

    const Statements::Statement *s = registry.find(Statements::ChatConversation);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, QStringLiteral("ChatConversation"));

    // Every condition the screening builder makes, with its numeric thresholds.
    TessavarCriteria c;
    c.tadilTick = true;
    c.chk_nav = true;
    const Statements::Statement *screening = registry.find(tessavarStatement(make_tessavar_sql(c)));
    ASSERT_NE(screening, nullptr);
    EXPECT_TRUE(screening->numericParams.contains(QStringLiteral("Tadil_diff")));
    EXPECT_TRUE(screening->numericParams.contains(QStringLiteral("pnav")));
    EXPECT_EQ(screening->access, Statements::Access::Open);

    // Near misses are other statements.
    const QString near[] = {
        Statements::ChatConversation + QLatin1Char(' '),
        Statements::ChatConversation.toUpper(),
        QString(Statements::ChatConversation).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
        Statements::TessavarAll + QStringLiteral("; delete from accounts"),
        QStringLiteral("select * from accounts"),
        QString(),
    };
    for (const QString &text : near)
        EXPECT_EQ(registry.find(text), nullptr) << text.toStdString();
}
