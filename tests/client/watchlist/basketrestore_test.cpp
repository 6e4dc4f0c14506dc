#include "client/screening/basketlist.h"
#include "client/screening/basketfile.h"
#include "client/screening/basketqvl.h"
#include "client/screening/basketrestore.h"

#include "baskettestutil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace baskettest;

namespace {

QByteArray qvlOf(const QStringList &symbols, bool withPositions = true)
{
    qdata::ResultSet t;
    t.columns = {{QStringLiteral("namad"), qdata::FieldType::String, 20},
                 {QStringLiteral("enabled"), qdata::FieldType::Boolean, 0},
                 {QStringLiteral("url"), qdata::FieldType::String, 200}};
    if (withPositions)
        t.columns << qdata::ColumnInfo{QStringLiteral("Field00"), qdata::FieldType::String, 100};
    // Rows stored in reverse, positions giving the list order.
    for (qsizetype i = symbols.size() - 1; i >= 0; --i) {
        QList<QVariant> row{symbols[i], true, QStringLiteral("http://x/") + symbols[i]};
        if (withPositions)
            row << QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        t.rows << row;
    }
    return Basket::formatQvl(t);
}

class BasketRestore : public ::testing::Test
{
protected:
    BasketRestore() { declareBasket(basket); }

    Basket::RestoreResult run()
    {
        bool afterReadRan = false;
        const Basket::RestoreResult r = Basket::restore(basket, &companies, &tessavar, dir.path(), [&] {
            afterReadRan = true;
            EXPECT_EQ(order(), expectedDuringRead) << "the list is read before the wait box closes";
        });
        EXPECT_TRUE(afterReadRan);
        return r;
    }
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    QStringList order() const { return Basket::symbols(basket); }
    QStringList stored() const
    {
        QStringList s;
        EXPECT_TRUE(Basket::readIni(dir.path(), &s).ok);
        return s;
    }

    QTemporaryDir dir;
    qdata::DataSet basket;
    qdata::DataSet companies;
    qdata::DataSet tessavar;
    QStringList expectedDuringRead;
};

struct Scenario
{
    const char *name;
    const char *iniName;     // nullptr: no ini
    const char *iniValue;
    const char *qvl;         // nullptr: no qvl; symbols otherwise
    const char *list;        // the list after the start
    bool imported;
};

class BasketRestoreScenario : public BasketRestore, public ::testing::WithParamInterface<Scenario>
{
};

TEST_P(BasketRestoreScenario, GivesTheListAndLeavesOnlyTheIni)
{
    const Scenario &s = GetParam();
    if (s.iniName)
        writeFile(path(s.iniName), QByteArray("[myBasket]\nnamads=") + s.iniValue + "\n");
    if (s.qvl)
        writeFile(path("Basket.qvl"), qvlOf(list(s.qvl)));
    expectedDuringRead = list(s.list);

    const Basket::RestoreResult r = run();
    EXPECT_EQ(r.outcome, Basket::RestoreResult::Restored) << r.message.toStdString();
    EXPECT_EQ(r.importedQvl, s.imported);
    EXPECT_EQ(order(), list(s.list));
    EXPECT_EQ(fieldValues(basket, "Field00").size(), list(s.list).size());
    EXPECT_EQ(basket.IndexFieldNames(), QStringLiteral("field00"));
    EXPECT_TRUE(basket.Active());
    EXPECT_EQ(stored(), list(s.list));
    EXPECT_TRUE(QFile::exists(Basket::iniPath(dir.path())));
    EXPECT_FALSE(QFile::exists(path("Basket.qvl")));
    EXPECT_NE(basket.FindField(QStringLiteral("TtmTick")), nullptr) << "the lookup columns exist at every start";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, BasketRestoreScenario,
    ::testing::Values(Scenario{"IniWithThreeSymbols", "Basket.ini", "A;B;C;", nullptr, "A B C", false},
                      Scenario{"IniEmptyValue", "Basket.ini", "", nullptr, "", false},
                      Scenario{"NoFiles", nullptr, "", nullptr, "", false},
                      Scenario{"QvlOnly", nullptr, "", "X Y Z", "X Y Z", true},
                      Scenario{"BothIniWins", "Basket.ini", "A;B;", "X Y", "A B", false},
                      Scenario{"IniInLowerCase", "basket.ini", "P;Q;", nullptr, "P Q", false},
                      Scenario{"UnquotedValueFromAnotherProgram", "BASKET.INI", "AB;CD;EF", nullptr, "AB CD EF",
                               false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BasketRestore, NoFilesWritesAnEmptyValue)
{
    run();
    EXPECT_EQ(readFile(path("Basket.ini")), QByteArray("[myBasket]\nnamads=\n"));
}

TEST_F(BasketRestore, QvlWithoutPositionsKeepsItsRowOrder)
{
    writeFile(path("Basket.qvl"), qvlOf(list("A B C"), false));
    expectedDuringRead = list("C B A");
    run();
    EXPECT_EQ(stored(), list("C B A"));
}

TEST_F(BasketRestore, AnUnreadableQvlIsKeptAndTheListStartsEmpty)
{
    writeFile(path("Basket.qvl"), "<DATAPACKET Version=\"2.0\">");
    const Basket::RestoreResult r = run();
    EXPECT_EQ(r.outcome, Basket::RestoreResult::QvlUnreadable);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_TRUE(order().isEmpty());
    EXPECT_EQ(readFile(path("Basket.qvl")), QByteArray("<DATAPACKET Version=\"2.0\">"));
    EXPECT_TRUE(QFile::exists(path("Basket.ini")));
    EXPECT_TRUE(Basket::qvlUnreadableMessage(path("Basket.qvl")).contains(path("Basket.qvl")));
}

TEST_F(BasketRestore, AnUnreadableIniFailsAndWritesNothing)
{
    QDir(dir.path()).mkdir(QStringLiteral("Basket.ini"));
    writeFile(path("Basket.qvl"), qvlOf(list("X")));
    const Basket::RestoreResult r = run();
    EXPECT_EQ(r.outcome, Basket::RestoreResult::Failed);
    EXPECT_TRUE(QFile::exists(path("Basket.qvl")));
}

TEST_F(BasketRestore, TheQvlStaysWhenTheIniCannotBeWritten)
{
    writeFile(path("Basket.qvl"), qvlOf(list("X Y")));
    expectedDuringRead = list("X Y");
    Basket::RestoreResult r;
    {
        // A full disk: no file of this process may grow beyond 8 bytes.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old;
        lim.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &lim);
        r = run();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, handler);
    }
    EXPECT_EQ(r.outcome, Basket::RestoreResult::Failed);
    EXPECT_TRUE(QFile::exists(path("Basket.qvl")));
    EXPECT_FALSE(QFile::exists(path("Basket.ini")));
    // The next start, with room again, imports it.
    basket.Close();
    basket.EmptyDataSet();
    EXPECT_EQ(run().outcome, Basket::RestoreResult::Restored);
    EXPECT_EQ(stored(), list("X Y"));
    EXPECT_FALSE(QFile::exists(path("Basket.qvl")));
}

TEST_F(BasketRestore, ASecondStartKeepsTheList)
{
    writeFile(path("Basket.qvl"), qvlOf(list("X Y")));
    expectedDuringRead = list("X Y");
    run();
    run();
    EXPECT_EQ(order(), list("X Y"));
    EXPECT_EQ(stored(), list("X Y"));
}

} // namespace
