/*
 * Tests the statement catalog. Names and texts must be unique, and fixedStatements must match
 * common/statements/catalog.inc entry for entry, read with the test's own parser. Writes and
 * private tables must require a signed-in or owning user with an owner placeholder, and numeric
 * parameters must be placeholders of their text. isWriteText must tell writes from reads. The
 * helpers placeholders, touches, unescapeC and catalogFile build the expected values apart from
 * the code under test.
 */
#include "common/statements.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

using Statements::Access;
using Statements::Statement;

namespace {

// The ":name" placeholders of a text, lower-cased.
QSet<QString> placeholders(const QString &text)
{
    // Names are lower-cased, so ":intDate" and ":intdate" count as one placeholder.
    static const QRegularExpression re(QStringLiteral(":([A-Za-z0-9_]+)"));
    QSet<QString> names;
    for (const QRegularExpressionMatch &m : re.globalMatch(text))
        names.insert(m.captured(1).toLower());
    return names;
}

bool touches(const QString &text, const char *table)
{
    // The closing word boundary keeps a longer name from counting: "from messages" does not touch
    // the table "message".
    const QRegularExpression re(QStringLiteral("\\b(from|into|update)\\s+%1\\b").arg(QLatin1String(table)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

} // namespace

TEST(StatementCatalog, NamesAndTextsAreUnique)
{
    QSet<QString> names;
    QSet<QString> texts;
    // A repeated name or text fails with the name of the later entry, and checking continues over
    // the rest.
    for (const Statement &s : Statements::allStatements()) {
        EXPECT_FALSE(names.contains(s.name)) << s.name.toStdString();
        EXPECT_FALSE(texts.contains(s.text)) << "two entries share the text of " << s.name.toStdString();
        names.insert(s.name);
        texts.insert(s.text);
    }
    EXPECT_GT(Statements::screeningStatements().size(), 100);
}

namespace {

// The catalog file's entries as the preprocessor would see them, read with a
// parser of the test's own.
struct FileEntry
{
    QString name, access, owner, numeric, text;
};

QString unescapeC(const QString &literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const QChar c = literal.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == literal.size()) {
            out.append(c);
            continue;
        }
        const QChar e = literal.at(++i);
        // Only \r, \n and \t are translated. Any other escaped character, such as \" or \\, stands
        // for itself.
        out.append(e == QLatin1Char('r') ? QChar(u'\r') : e == QLatin1Char('n') ? QChar(u'\n') : e == QLatin1Char('t') ? QChar(u'\t') : e);
    }
    return out;
}

QList<FileEntry> catalogFile()
{
    // QUARVEL_SOURCE_TREE must expand to a string literal, since adjacent literals are joined into
    // one path.
    QFile f(QStringLiteral(QUARVEL_SOURCE_TREE "/common/statements/catalog.inc"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    static const QRegularExpression line(QStringLiteral(
        R"re(^QUARVEL_STATEMENT\((\w+), (\w+), "([^"]*)", "([^"]*)", "((?:[^"\\]|\\.)*)"\)$)re"));
    QList<FileEntry> entries;
    for (const QString &l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // Lines not starting with the macro are skipped. A line that starts with it but does not
        // match fails the test and still appends an entry of empty captures.
        if (!l.startsWith(QLatin1String("QUARVEL_STATEMENT(")))
            continue;
        const QRegularExpressionMatch m = line.match(l);
        EXPECT_TRUE(m.hasMatch()) << "unreadable catalog line: " << l.toStdString();
        entries.append({m.captured(1), m.captured(2), m.captured(3), m.captured(4), unescapeC(m.captured(5))});
    }
    return entries;
}

const char *accessName(Access a)
{
    switch (a) {
    case Access::Open: return "Open";
    case Access::SignedIn: return "SignedIn";
    case Access::Owner: return "Owner";
    }
    // Reached only by a value outside the three listed enumerators, and then "?" fails the
    // comparison with the file.
    return "?";
}

} // namespace

TEST(StatementCatalog, ConstantsAreTheCatalogTexts)
{
    // The list the server accepts is the file, entry for entry.
    const QList<FileEntry> file = catalogFile();
    const QList<Statement> &list = Statements::fixedStatements();
    // Same size and same order: list[i] is compared with the i-th file entry, not looked up by
    // name.
    ASSERT_EQ(list.size(), file.size());
    for (qsizetype i = 0; i < file.size(); ++i) {
        const std::string name = file[i].name.toStdString();
        EXPECT_EQ(list[i].name, file[i].name);
        EXPECT_EQ(list[i].text, file[i].text) << name;
        EXPECT_EQ(QLatin1String(accessName(list[i].access)), file[i].access) << name;
        EXPECT_EQ(list[i].ownerParam, file[i].owner) << name;
        // The numeric column is free text, so runs of blanks are collapsed before comparing it
        // with the space-joined list.
        EXPECT_EQ(list[i].numericParams.join(QLatin1Char(' ')), file[i].numeric.simplified()) << name;
    }
    // The constants the windows send, against the texts as the windows must send
    // them, written out here with their line breaks and blanks.
    const std::pair<const QString *, const char *> written[] = {
        {&Statements::ChatConversation,
         "SELECT * FROM chat\r\nwhere order_id1=:order_id or order_id2=:order_id\r\norder by unix_time"},
        {&Statements::ChatInsert,
         "insert into chat (order_id1, from_name, order_id2, to_name, message, date, time, unix_time, version, viewed)"
         "\r\nvalues (:order_id1, :from_name, :order_id2, :to_name, :message, :date, :time, :unix_time, :version, :viewed)"},
        {&Statements::ChatMarkRepliesViewed,
         "update chat\r\nset viewed=:vie\r\nwhere (from_name=:from_name) and (order_id2=:order_id2)"},
        {&Statements::AccountsVerifyPhone,
         "update accounts\r\nset phone_verified=:phone_verified, tel=:tel\r\nwhere order_id=:order_id"},
        {&Statements::AccountsSave,
         "update accounts\r\nset name=:name, family=:family, tel=:tel, email=:email, email_verified=:email_verified, "
         "phone_verified=:phone_verified\r\nwhere order_id=:order_id"},
        {&Statements::InformationOtherNotices,
         "select * from information\r\nwhere (enabled=:enabled) and (show_type<>:show_type)  and (message_type<>:message_type)"},
        {&Statements::TimeServerList, "select * from TimeServer\r\norder by NUM"},
    };
    // Comparison is exact, so the CR LF breaks and the double blank in InformationOtherNotices
    // must match character for character.
    for (const auto &[constant, text] : written)
        EXPECT_EQ(*constant, QString::fromUtf8(text));
    // Every constant is found by its name with its own text.
    const std::pair<const char *, const QString *> named[] = {
        {"ChatConversation", &Statements::ChatConversation},
        {"AccountsSave", &Statements::AccountsSave},
        {"TimeServerList", &Statements::TimeServerList},
    };
    for (const auto &[name, constant] : named) {
        const Statement *s = Statements::findByName(QLatin1String(name));
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->text, *constant) << name;
    }
    // An unknown name gives a null pointer rather than an exception.
    EXPECT_EQ(Statements::findByName(QStringLiteral("NoSuchStatement")), nullptr);
}

TEST(StatementCatalog, WritesAndPrivateTablesNeedIdentity)
{
    for (const Statement &s : Statements::allStatements()) {
        const std::string name = s.name.toStdString();
        // The stored write flag must agree with what isWriteText decides from the text itself.
        EXPECT_EQ(s.write, Statements::isWriteText(s.text)) << name;
        if (s.write) {
            EXPECT_NE(s.access, Access::Open) << name << " writes without a signed-in user";
        }
        // Any statement that reads or writes accounts, chat or message must be Owner-level.
        const bool privateTable = touches(s.text, "accounts") || touches(s.text, "chat") || touches(s.text, "message");
        if (privateTable) {
            EXPECT_EQ(s.access, Access::Owner) << name;
        }
        if (s.access == Access::Owner) {
            // An Owner statement's ownerParam must be one of the three order id names and must
            // appear as a placeholder in its text. Other access levels must leave it empty.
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
        // Case matters in this lookup: MajmaUpcoming lists "intdate" while TradesSince lists
        // "intDate".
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
