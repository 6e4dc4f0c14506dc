// The local data path: the local data module on the test database's
// "vuduvavu" (the demo market and one company, "محلي", that the server does
// not have), the F2 switch of the start window and the connections that
// follow the path.
#include "clienttestenv.h"

#include "client/company/canslimfrm.h"
#include "client/company/companiesfrm.h"
#include "client/company/insindfrm.h"
#include "client/company/propfrm.h"
#include "client/company/proptradeflow.h"
#include "client/company/ttmfrm.h"
#include "client/core/appexception.h"
#include "client/core/coretexts.h"
#include "client/core/dm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/startfrm.h"
#include "common/errors.h"
#include "client/screening/myquarvelfrm.h"
#include "client/screening/quarvelfrm.h"
#include "common/pdate.h"
#include "common/settings.h"
#include "platform/data/datasetmodel.h"
#include "platform/mysql/connection.h"
#include "platform/ui/charts/chart.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString LocalOnly = QStringLiteral("محلي");

class LocalPath : public ::testing::Test
{
protected:
    // Each test starts on the server path, with its connections set by followDataPath.
    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        env->messages().clear();
        mainFrm->Server_type = QStringLiteral("Internet");
        mainFrm->followDataPath();
    }

    void TearDown() override
    {
        mainFrm->Server_type = QStringLiteral("Internet");
        // Closes every local table and query before going back to the server path, so that no test
        // finds data left open by the one before.
        for (qdata::DataSet *ds : Dm->tablesAndQueries())
            ds->Close();
        mainFrm->followDataPath();
        env->messages().clear();
    }

    // The symbols of a dataset's view, in order.
    static QStringList symbols(qdata::DataSet &ds)
    {
        QStringList out;
        // The field index is looked up once and then used for each row, in the dataset's current
        // order.
        const int field = ds.FieldIndex(QStringLiteral("namad"));
        for (int row = 0; row < ds.RecordCount(); ++row)
            out << ds.TextAt(row, field);
        return out;
    }

    ClientTestEnv *env = nullptr;
};

// On the server path, the local module is not connected and none of its datasets is open.
TEST_F(LocalPath, TheModuleStartsClosedOnTheServerPath)
{
    EXPECT_FALSE(Dm->Connected());
    for (qdata::DataSet *ds : Dm->tablesAndQueries())
        EXPECT_FALSE(ds->Active()) << ds->objectName().toStdString();
}

TEST_F(LocalPath, F2TwiceShowsTwoBoxesAndTheConnectionsFollow)
{
    // F2 in the start window switches to the local path. It connects the local module, closes the
    // server connection and opens every table and query.
    QTest::keyClick(startFrm, Qt::Key_F2);
    EXPECT_EQ(mainFrm->Server_type, QStringLiteral("Local"));
    EXPECT_TRUE(Dm->Connected());
    EXPECT_FALSE(DmServer->SQLConnection.isConnected());
    // Every table and query is open, and they read the local database.
    for (qdata::DataSet *ds : Dm->tablesAndQueries())
        EXPECT_TRUE(ds->Active()) << ds->objectName().toStdString();
    // The master link is removed while the symbols are read, so that all companies are listed and
    // not just the current industry's. It is then set again.
    Dm->companyTbl.SetMasterSource(nullptr);
    EXPECT_TRUE(symbols(Dm->companyTbl).contains(LocalOnly));
    Dm->companyTbl.SetMasterSource(&Dm->industryTbl);
    EXPECT_TRUE(symbols(Dm->tessavarQry).contains(LocalOnly));
    EXPECT_TRUE(symbols(Dm->seasonQry).contains(LocalOnly));
    EXPECT_TRUE(symbols(Dm->tradeQry).contains(LocalOnly));

    // A second F2, this time in the start window's edit field, switches back. Each switch shows an
    // information box naming the new connection type.
    QTest::keyClick(startFrm->Edit1, Qt::Key_F2);
    EXPECT_EQ(mainFrm->Server_type, QStringLiteral("Internet"));
    EXPECT_FALSE(Dm->Connected());
    EXPECT_TRUE(DmServer->SQLConnection.isConnected());

    ASSERT_EQ(env->messages().count(), 2);
    EXPECT_EQ(env->messages().at(0).kind, qui::MessageKind::Information);
    EXPECT_EQ(env->messages().at(0).text, QStringLiteral("نوع ارتباط با سرور: Local"));
    EXPECT_EQ(env->messages().at(1).kind, qui::MessageKind::Information);
    EXPECT_EQ(env->messages().at(1).text, QStringLiteral("نوع ارتباط با سرور: Internet"));
}

// The path is set to local by hand and the local connection closed, so the key alone must reopen
// it.
TEST_F(LocalPath, AnOrdinaryKeyInTheMainWindowReopensTheLocalConnection)
{
    mainFrm->Server_type = QStringLiteral("Local");
    Dm->CloseConnection();
    ASSERT_TRUE(DmServer->SQLConnection.isConnected());

    // F2 does nothing in the main window.
    QTest::keyClick(mainFrm, Qt::Key_F2);
    EXPECT_EQ(mainFrm->Server_type, QStringLiteral("Local"));
    EXPECT_FALSE(Dm->Connected());
    EXPECT_TRUE(DmServer->SQLConnection.isConnected());

    // Any other key in the main window makes the connections follow the path, without opening the
    // tables and without a box.
    QTest::keyClick(mainFrm, Qt::Key_A);
    EXPECT_EQ(mainFrm->Server_type, QStringLiteral("Local"));
    EXPECT_TRUE(Dm->Connected());
    EXPECT_FALSE(DmServer->SQLConnection.isConnected());
    // The main window's keys only set the connections; the start window opens the data.
    EXPECT_FALSE(Dm->companyTbl.Active());
    EXPECT_EQ(env->messages().count(), 0);
}

// Even on the local path, reloading the companies reconnects to the server. The list then holds
// only the server's companies, without the local one.
TEST_F(LocalPath, AServerScreenStillReadsTheServerOnTheLocalPath)
{
    QTest::keyClick(startFrm, Qt::Key_F2);
    ASSERT_EQ(mainFrm->Server_type, QStringLiteral("Local"));
    ASSERT_FALSE(DmServer->SQLConnection.isConnected());

    env->reloadCompanies();
    EXPECT_TRUE(DmServer->SQLConnection.isConnected());
    // The filter is removed, so that all server companies are checked for the local symbol.
    DmServer->companyCTbl.SetFiltered(false);
    const QStringList server = symbols(DmServer->companyCTbl);
    EXPECT_FALSE(server.isEmpty());
    EXPECT_FALSE(server.contains(LocalOnly));
}

// On the local path the tick does not call the server, so a closed server connection neither
// raises nor gets reopened.
TEST_F(LocalPath, TheKeepAliveIsSkippedOnlyOnTheLocalPath)
{
    DmServer->SQLConnection.close();
    mainFrm->Server_type = QStringLiteral("Local");
    EXPECT_NO_THROW(mainFrm->Timer1Timer());
    EXPECT_FALSE(DmServer->SQLConnection.isConnected());

    // On the server path the tick does call the server, and a closed data
    // connection fails it.
    mainFrm->Server_type = QStringLiteral("Internet");
    EXPECT_ANY_THROW(mainFrm->Timer1Timer());
    // Following the server path reopens the data connection, and after that the tick succeeds.
    mainFrm->followDataPath();
    EXPECT_NO_THROW(mainFrm->Timer1Timer());
}

// Two failures are made on purpose. In one, the local port points where nothing listens. In the
// other, the password file is a copy that the group and others can read. Each raises a message
// that is not a lost connection. The path stays local but not connected, and the handler shows the
// generic box after the switch's information box.
TEST_F(LocalPath, AnUnusableLocalDatabaseGivesTheGenericMessageAndThePathStaysLocal)
{
    const QString passwordFile = Settings::value(QStringLiteral("Local/PasswordFile"));
    const QString port = Settings::value(QStringLiteral("Local/Port"));
    const QString socket = Settings::value(QStringLiteral("Local/Socket"));
    const QString sharedCopy = env->tempDir() + QStringLiteral("/shared.password");
    QFile::remove(sharedCopy);
    // A copy is used so that the mode of the real password file is left alone. The copy's mode
    // adds read for the group and for others.
    ASSERT_TRUE(QFile::copy(passwordFile, sharedCopy));
    QFile::setPermissions(sharedCopy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther);

    const struct
    {
        const char *what;
        QString key;
        QString value;
        QString original;
        const char *messagePart;
    } cases[] = {
        {"stopped", QStringLiteral("Local/Port"), QString::number(TestServer::freePort({QStringLiteral("127.0.0.1")})),
         port, "127.0.0.1"},
        {"readable password file", QStringLiteral("Local/PasswordFile"), sharedCopy, passwordFile,
         "readable by its owner only"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        env->messages().clear();
        // The socket setting is emptied for each case and restored afterwards, together with the
        // changed key.
        env->setSetting(QStringLiteral("Local/Socket"), QString());
        env->setSetting(c.key, c.value);
        QString raised;
        try {
            // The handler is called directly instead of through a key, so the raised exception
            // reaches this catch and not the event loop.
            startFrm->FormKeyDown(Qt::Key_F2);
        } catch (const std::exception &e) {
            raised = QString::fromUtf8(e.what());
        }
        env->setSetting(c.key, c.original);
        env->setSetting(QStringLiteral("Local/Socket"), socket);
        ASSERT_FALSE(raised.isEmpty());
        EXPECT_TRUE(raised.contains(QLatin1String(c.messagePart))) << raised.toStdString();
        EXPECT_FALSE(isLostConnectionMessage(raised)) << raised.toStdString();
        EXPECT_EQ(mainFrm->Server_type, QStringLiteral("Local"));
        EXPECT_FALSE(Dm->Connected());
        // The server connection was not touched by the failed switch.
        EXPECT_TRUE(DmServer->SQLConnection.isConnected());

        // The failure is handed to the program-wide handler as the running program would do. Its
        // box text must equal genericErrorText for this message.
        AppException(raised);
        ASSERT_EQ(env->messages().count(), 2);
        EXPECT_EQ(env->messages().at(0).text, QStringLiteral("نوع ارتباط با سرور: Local"));
        EXPECT_EQ(env->messages().at(1).text, genericErrorText(raised));
        EXPECT_TRUE(env->messages().at(1).text.startsWith(CoreTexts::GenericErrorPrefix));

        // Back to the server path.
        mainFrm->Server_type = QStringLiteral("Internet");
        mainFrm->followDataPath();
    }
}

// ---------------------------------------------------------------- the screens on the local path

// Reads rows of the test's local database directly, for expectations the
// program's own code does not compute.
qdata::ResultSet localRows(const QString &sql, const qmysql::Params &params = {})
{
    qmysql::Connection c;
    qmysql::Error e;
    qdata::ResultSet rs;
    EXPECT_TRUE(c.open(ClientTestEnv::instance().database().localParams(), &e)) << e.text().toStdString();
    EXPECT_TRUE(c.query(sql, params, &rs, &e)) << e.text().toStdString();
    return rs;
}

class LocalScreens : public LocalPath
{
protected:
    // Each screen test starts on the local path with its data open. The information box from the
    // switch is cleared so that it does not count.
    void SetUp() override
    {
        LocalPath::SetUp();
        QTest::keyClick(startFrm, Qt::Key_F2);
        ASSERT_EQ(mainFrm->Server_type, QStringLiteral("Local"));
        env->messages().clear();
    }

    void TearDown() override
    {
        // Closes any of these windows that exist and may be open, and lets the close events run
        // before the path is switched back.
        for (QDialog *w : std::initializer_list<QDialog *>{QuarvelFrm, companiesFrm, ttmFrm, canslimFrm, InsIndFrm}) {
            if (w)
                w->close();
        }
        QApplication::processEvents();
        LocalPath::TearDown();
    }

    // Closes every modal window that comes up over `keep`, noting the hub's symbol.
    struct HubCloser
    {
        explicit HubCloser(QWidget *keep)
        {
            QObject::connect(&timer, &QTimer::timeout, [this, keep] {
                QWidget *w = QApplication::activeModalWidget();
                if (!w || w == keep)
                    return;
                if (w == propFrm) {
                    hubSymbols << propFrm->Label5->text();
                    companyWhileHubUp = currentCompany();
                }
                w->close();
            });
            timer.start(20);
        }
        QTimer timer;
        QStringList hubSymbols;
        QStringList companyWhileHubUp;
    };

    static QStringList currentCompany()
    {
        // The fields are listed in the same order as the local table's columns that
        // expectLocalCompany reads.
        return {mainFrm->namad_name, mainFrm->namad_type, mainFrm->namad_TSECode, mainFrm->namad_nav,
                mainFrm->ind_rate, mainFrm->namad_code, mainFrm->namad_url, mainFrm->namad_InsCode,
                mainFrm->namad_shenavar, mainFrm->namad_industry, mainFrm->namad_market2, mainFrm->mah_rep,
                mainFrm->fasl_rep};
    }

    // The current-company fields that a local hand-off must give for the
    // local company, read from the local table.
    static void expectLocalCompany()
    {
        // Reads the local company's row. Columns that hold a NULL compare as empty texts.
        const qdata::ResultSet rs = localRows(
            QStringLiteral("select namad, type, tse_code, nav, industry_rate, code, eng_url, inscode, shenavar, "
                           "industry, market2, last_month_rep, last_season_rep from companies where namad=:n"),
            {{QStringLiteral("n"), LocalOnly}});
        ASSERT_EQ(rs.rows.size(), 1);
        const QList<QVariant> &r = rs.rows[0];
        auto text = [](const QVariant &v) { return v.isNull() ? QString() : v.toString(); };
        EXPECT_EQ(mainFrm->namad_name, LocalOnly);
        EXPECT_EQ(mainFrm->namad_type, text(r[1]));
        // The exchange code, company code and instrument code are compared with the values fixed
        // in the local fixture, not with the row.
        EXPECT_EQ(mainFrm->namad_TSECode, QStringLiteral("99999"));
        EXPECT_EQ(mainFrm->namad_nav, text(r[3]));
        EXPECT_EQ(mainFrm->ind_rate, text(r[4]));
        EXPECT_EQ(mainFrm->namad_code, QStringLiteral("IRO1MHLI0001"));
        EXPECT_EQ(mainFrm->namad_url, text(r[6]));
        EXPECT_EQ(mainFrm->namad_InsCode, QStringLiteral("99999999999999999"));
        // An empty free float is stored as "-" on hand-off.
        EXPECT_EQ(mainFrm->namad_shenavar, text(r[8]).isEmpty() ? QStringLiteral("-") : text(r[8]));
        EXPECT_EQ(mainFrm->namad_industry, text(r[9]));
        EXPECT_EQ(mainFrm->namad_market2, text(r[10]));
        EXPECT_EQ(mainFrm->mah_rep, text(r[11]));
        EXPECT_EQ(mainFrm->fasl_rep, text(r[12]));
    }

    // Every current-company field holds another company's value.
    static void fillStaleCompany()
    {
        // Every field is set to "stale", so a hand-off that skips a field leaves a value that
        // expectLocalCompany catches.
        for (QString *f : {&mainFrm->namad_name, &mainFrm->namad_type, &mainFrm->namad_TSECode, &mainFrm->namad_nav,
                           &mainFrm->ind_rate, &mainFrm->namad_code, &mainFrm->namad_url, &mainFrm->namad_InsCode,
                           &mainFrm->namad_shenavar, &mainFrm->namad_industry, &mainFrm->namad_market2,
                           &mainFrm->mah_rep, &mainFrm->fasl_rep})
            *f = QStringLiteral("stale");
    }
};

TEST_F(LocalScreens, TheScreeningListShowsTheLocalRowsWithTheLocalMarks)
{
    ASSERT_NE(QuarvelFrm, nullptr);
    // No criterion: every row of the local table.
    for (QCheckBox *c : {QuarvelFrm->CheckBox1, QuarvelFrm->CheckBox2, QuarvelFrm->CheckBox3, QuarvelFrm->CheckBox4,
                         QuarvelFrm->CheckBox5, QuarvelFrm->CheckBox6, QuarvelFrm->CheckBox11, QuarvelFrm->CheckBox15})
        c->setChecked(false);
    QuarvelFrm->show();
    QApplication::processEvents();
    qdata::DataSet &ds = Dm->tessavarQry;
    ASSERT_TRUE(ds.Active());
    const qdata::ResultSet all = localRows(QStringLiteral("select namad, ttm_tick, ttm_plus, canslim_plus, tadil_tick "
                                                          "from tessavar order by namad"));
    EXPECT_EQ(ds.RecordCount(), all.rows.size());
    EXPECT_EQ(QuarvelFrm->Label5->text(), QString::number(all.rows.size()));
    EXPECT_EQ(QuarvelFrm->gridModel()->dataSet(), &ds);
    EXPECT_TRUE(symbols(ds).contains(LocalOnly));

    // The marks of every row from its flags: "*" for a met criterion.
    const QHash<QString, QString> tadilTexts = {
        {QStringLiteral("1"), QStringLiteral("*")},
        {QStringLiteral("0"), QStringLiteral("فاقد قدرت تعدیل")},
        {QStringLiteral("-1"), QStringLiteral("غیر تولیدی")},
        {QStringLiteral("-2"), QStringLiteral("ماه اول مالی نامعلوم")},
        {QStringLiteral("-3"), QStringLiteral("عدم وجود آخرین سه ماهه")},
        {QStringLiteral("-4"), QStringLiteral("عدم وجود ماه مشابه سال قبل")},
        {QStringLiteral("-5"), QStringLiteral("عدم وجود حتی یک ماه")}};
    for (const QList<QVariant> &r : all.rows) {
        SCOPED_TRACE(r[0].toString().toStdString());
        // Each row of the local table is found in the dataset by its symbol. The computed mark
        // fields must match what its flags give: "*" for a flag of "1" and empty otherwise. The
        // tadil texts follow the table above.
        ASSERT_TRUE(ds.Locate(QStringLiteral("namad"), r[0]));
        const auto star = [](const QVariant &v) { return v.toString() == QLatin1String("1") ? QStringLiteral("*") : QString(); };
        EXPECT_EQ(ds.FieldByName(u"TTM_tick_calc")->AsString(), star(r[1]));
        EXPECT_EQ(ds.FieldByName(u"TTM_plus_calc")->AsString(), star(r[2]));
        EXPECT_EQ(ds.FieldByName(u"Canslim_plus_calc")->AsString(), star(r[3]));
        EXPECT_EQ(ds.FieldByName(u"tadil_tick_calc")->AsString(), tadilTexts.value(r[4].toString()));
    }

    // The search finds the local company; Enter hands it over to the hub
    // with every field from the local table.
    QuarvelFrm->Edit1->setText(LocalOnly);
    EXPECT_EQ(ds.FieldByName(u"namad")->AsString(), LocalOnly);
    fillStaleCompany();
    {
        HubCloser closer(QuarvelFrm);
        QTest::keyClick(QuarvelFrm, Qt::Key_Return);
        EXPECT_EQ(closer.hubSymbols, QStringList{LocalOnly});
        // The fields must not change while the hub is up, and the hub must show only the local
        // symbol.
        EXPECT_EQ(closer.companyWhileHubUp, currentCompany()) << "the hub keeps the local company";
    }
    expectLocalCompany();
    // After the hand-off, the company table is no longer filtered.
    EXPECT_FALSE(Dm->companyTbl.Filtered());

    // The title click sorts the local rows by a mark.
    QuarvelFrm->titleClick(4);
    EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("TTM_tick_calc"));
    // A column the local rows do not carry changes nothing.
    QuarvelFrm->titleClick(9);
    EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("TTM_tick_calc"));
    EXPECT_TRUE(env->messages().texts().isEmpty());
}

TEST_F(LocalScreens, TheIndustryChoiceFiltersTheLocalRows)
{
    ASSERT_NE(QuarvelFrm, nullptr);
    for (QCheckBox *c : {QuarvelFrm->CheckBox1, QuarvelFrm->CheckBox2, QuarvelFrm->CheckBox3, QuarvelFrm->CheckBox4,
                         QuarvelFrm->CheckBox5, QuarvelFrm->CheckBox6, QuarvelFrm->CheckBox11, QuarvelFrm->CheckBox15})
        c->setChecked(false);
    QuarvelFrm->show();
    QuarvelFrm->Button1Click();
    qdata::DataSet &ds = Dm->tessavarQry;
    ASSERT_TRUE(ds.Active());

    const qdata::ResultSet own = localRows(QStringLiteral("select industry from tessavar where namad=:n"),
                                           {{QStringLiteral("n"), LocalOnly}});
    ASSERT_EQ(own.rows.size(), 1);
    const QString industry = own.rows[0][0].toString();
    ASSERT_FALSE(industry.isEmpty());
    // The list is built from the local rows, so the local company's industry is in it.
    const int item = QuarvelFrm->ComboBoxEx1->findText(industry);
    // The entry must be above 0, because index 0 lists every industry, as the reset below shows.
    ASSERT_GT(item, 0);

    // Rows with no industry stay in the filtered list along with the chosen industry.
    const qdata::ResultSet expected = localRows(
        QStringLiteral("select namad from tessavar where industry=:i or industry is null order by namad"),
        {{QStringLiteral("i"), industry}});
    const qdata::ResultSet everyRow = localRows(QStringLiteral("select count(*) from tessavar"));
    // The fixture must have rows of other industries, or the filter could not be shown to drop
    // anything.
    ASSERT_LT(expected.rows.size(), everyRow.rows[0][0].toInt()) << "the fixture needs rows of other industries";

    QuarvelFrm->ComboBoxEx1->setCurrentIndex(item);
    QStringList wanted;
    for (const QList<QVariant> &r : expected.rows)
        wanted << r[0].toString();
    // Both lists are sorted before comparing, so only which rows are shown is compared, not their
    // order.
    QStringList shown = symbols(ds);
    shown.sort();
    wanted.sort();
    EXPECT_EQ(shown, wanted);
    EXPECT_TRUE(shown.contains(LocalOnly));

    // Back to every industry: every local row again.
    QuarvelFrm->ComboBoxEx1->setCurrentIndex(0);
    EXPECT_EQ(ds.RecordCount(), everyRow.rows[0][0].toInt());
    EXPECT_TRUE(env->messages().texts().isEmpty());
}

TEST_F(LocalScreens, TheCompanyBrowserShowsAndHandsOverTheLocalCompanies)
{
    ASSERT_NE(companiesFrm, nullptr);
    // The check box is unchecked and the search cleared, so the browser shows every local company.
    companiesFrm->CheckBox1->setChecked(false);
    companiesFrm->Edit1->clear();
    companiesFrm->show();
    QApplication::processEvents();
    const qdata::ResultSet all = localRows(QStringLiteral("select count(*) from companies"));
    ASSERT_EQ(all.rows.size(), 1);
    EXPECT_EQ(Dm->companyTbl.RecordCount(), all.rows[0][0].toInt());
    EXPECT_TRUE(symbols(Dm->companyTbl).contains(LocalOnly));
    EXPECT_EQ(companiesFrm->findChild<QTableView *>(QStringLiteral("DBGrid2"))->model()->rowCount(),
              all.rows[0][0].toInt());

    // The search keeps the local company alone; choosing it copies its fields.
    companiesFrm->Edit1->setText(QStringLiteral("محل"));
    EXPECT_EQ(symbols(Dm->companyTbl), QStringList{LocalOnly});
    fillStaleCompany();
    companiesFrm->choose();
    EXPECT_FALSE(companiesFrm->isVisible());
    expectLocalCompany();
    EXPECT_FALSE(Dm->companyTbl.Filtered());
}

// The trend series has one point for each quarter with a non-empty TTM, in order of year and
// period.
TEST_F(LocalScreens, TrendAndGrowthDrawTheLocalQuarters)
{
    mainFrm->namad_name = LocalOnly;
    const qdata::ResultSet ttm = localRows(
        QStringLiteral("select TTM from season where namad=:n and TTM<>'' order by year, period"),
        {{QStringLiteral("n"), LocalOnly}});
    ASSERT_GT(ttm.rows.size(), 1);
    ttmFrm->show();
    QApplication::processEvents();
    ASSERT_EQ(ttmFrm->Series1->count(), ttm.rows.size());
    for (int i = 0; i < ttm.rows.size(); ++i)
        EXPECT_EQ(ttmFrm->Series1->y(i), ttm.rows[i][0].toDouble()) << i;
    ttmFrm->close();

    // The server has no quarters of the local company.
    mainFrm->Server_type = QStringLiteral("Internet");
    mainFrm->followDataPath();
    ttmFrm->show();
    QApplication::processEvents();
    EXPECT_EQ(env->messages().texts(), QStringList{QStringLiteral("اطلاعات فصلی این شرکت در دست نمی باشد.   ")});
    ttmFrm->close();
    mainFrm->Server_type = QStringLiteral("Local");
    mainFrm->followDataPath();
    env->messages().clear();

    // Growth: the years of the local rows head the table's columns.
    const qdata::ResultSet years = localRows(
        QStringLiteral("select distinct year from season where namad=:n and (net_benefit<>'' or canslim<>'') "
                       "order by year"),
        {{QStringLiteral("n"), LocalOnly}});
    ASSERT_FALSE(years.rows.isEmpty());
    canslimFrm->show();
    QApplication::processEvents();
    QTableWidget *grid = canslimFrm->findChild<QTableWidget *>(QStringLiteral("AdvStringGrid1"));
    ASSERT_NE(grid, nullptr);
    // The newest ten years take the positions; the table shows nine of them.
    const int first = std::max(0, int(years.rows.size()) - 10);
    for (int i = 0; first + i < years.rows.size() && i < 9; ++i)
        EXPECT_EQ(grid->item(1, i + 1)->text(), years.rows[first + i][0].toString()) << i;
    EXPECT_TRUE(env->messages().texts().isEmpty());
}

TEST_F(LocalScreens, TheHubsTradingCheckAndTheTradingWindowReadTheLocalTrades)
{
    ASSERT_NE(propFrm, nullptr);
    mainFrm->namad_name = LocalOnly;
    propFrm->Label5->setText(LocalOnly);
    // The bound is today's Persian date as an integer minus 365. The same subtraction gives the
    // spans below.
    const qint64 bound = PersianToInt(GerToPersian(DateTimeFromQDateTime(QDateTime::currentDateTime()))) - 365;
    const qdata::ResultSet range = localRows(
        QStringLiteral("select max(last_deal_price), min(last_deal_price), sum(haghighi_net) from trades "
                       "where namad=:n and intDate>:d"),
        {{QStringLiteral("n"), LocalOnly}, {QStringLiteral("d"), bound}});
    ASSERT_EQ(range.rows.size(), 1);
    ASSERT_FALSE(range.rows[0][0].isNull());
    // The shared values are reset first, so the check can only pass if the precompute filled them
    // from the local trades.
    InsIndValues() = TradeFlowNormalisers{};
    ASSERT_TRUE(propFrm->tradingFlowPrecompute());
    EXPECT_EQ(InsIndValues().max_p, range.rows[0][0].toLongLong());
    EXPECT_EQ(InsIndValues().min_p, range.rows[0][1].toLongLong());
    EXPECT_DOUBLE_EQ(InsIndValues().sum_haghighi_net, range.rows[0][2].toDouble());

    // The window draws one point per trading day of the year.
    const qdata::ResultSet days = localRows(
        QStringLiteral("select count(*) from trades where namad=:n and intDate>:d and haghighi_net is not null"),
        {{QStringLiteral("n"), LocalOnly}, {QStringLiteral("d"), bound}});
    InsIndFrm->show();
    QApplication::processEvents();
    // Series 1 and 3 have one point for each trading day with a non-null haghighi_net. Series 4,
    // the adjusted price, stays empty on the local path.
    EXPECT_EQ(InsIndFrm->LineSeries1->count(), days.rows[0][0].toInt());
    EXPECT_EQ(InsIndFrm->LineSeries3->count(), days.rows[0][0].toInt());
    EXPECT_EQ(InsIndFrm->LineSeries4->count(), 0) << "no adjusted price on the local path";
    EXPECT_TRUE(env->messages().texts().isEmpty());
    InsIndFrm->close();

    // Another span in the window's box reloads the local trades of that span;
    // a span without trades gives the local message and closes the window.
    const qint64 today = PersianToInt(GerToPersian(DateTimeFromQDateTime(QDateTime::currentDateTime())));
    // Indexes 0 to 4 of the box select spans of 7, 30, 90, 180 and 365 days.
    const struct { int index; int days; } spans[] = {{0, 7}, {1, 30}, {2, 90}, {3, 180}, {4, 365}};
    QSet<int> distinctCounts;
    for (const auto &span : spans) {
        SCOPED_TRACE(span.days);
        const int expected =
            localRows(QStringLiteral("select count(*) from trades where namad=:n and intDate>:d and haghighi_net is not null"),
                      {{QStringLiteral("n"), LocalOnly}, {QStringLiteral("d"), today - span.days}})
                .rows[0][0]
                .toInt();
        // A span with any trade at all, even one whose haghighi_net is NULL, keeps the window
        // open. A span with no trade shows the local message and closes it.
        const bool anyTrade =
            localRows(QStringLiteral("select count(*) from trades where namad=:n and intDate>:d"),
                      {{QStringLiteral("n"), LocalOnly}, {QStringLiteral("d"), today - span.days}})
                .rows[0][0]
                .toInt() > 0;
        env->messages().clear();
        InsIndFrm->show();
        QApplication::processEvents();
        InsIndFrm->ComboBox3->setCurrentIndex(span.index);
        // setCurrentIndex does not emit `activated`, so the signal is emitted by hand to run the
        // reload.
        Q_EMIT InsIndFrm->ComboBox3->activated(span.index);
        QApplication::processEvents();
        if (anyTrade) {
            distinctCounts.insert(expected);
            EXPECT_EQ(InsIndFrm->LineSeries1->count(), expected);
            EXPECT_EQ(InsIndFrm->LineSeries3->count(), expected);
            EXPECT_TRUE(env->messages().texts().isEmpty());
            EXPECT_TRUE(InsIndFrm->isVisible());
        } else {
            EXPECT_EQ(env->messages().texts(), QStringList{QStringLiteral("اطلاعات این شرکت در دست نمی باشد.   ")});
            EXPECT_FALSE(InsIndFrm->isVisible());
        }
        InsIndFrm->close();
    }
    // At least two spans must give different counts, or the reload would not be shown to follow
    // the span.
    EXPECT_GE(distinctCounts.size(), 2) << "the local fixture should tell the spans apart";
    // Puts the box back to index 3 for the tests that follow.
    InsIndFrm->ComboBox3->setCurrentIndex(3);
    env->messages().clear();

    // A company without an exchange code in the local table: the check stops with its message.
    {
        qmysql::Connection c;
        qmysql::Error e;
        ASSERT_TRUE(c.open(env->database().localParams(), &e));
        // With no exchange code, the check returns false and shows its message. The code is
        // restored before the message is compared, so a failed comparison still leaves the fixture
        // whole.
        ASSERT_TRUE(c.execute(QStringLiteral("update companies set tse_code=NULL where namad=:n"),
                              {{QStringLiteral("n"), LocalOnly}}, nullptr, &e));
        EXPECT_FALSE(propFrm->tradingFlowPrecompute());
        ASSERT_TRUE(c.execute(QStringLiteral("update companies set tse_code='99999' where namad=:n"),
                              {{QStringLiteral("n"), LocalOnly}}, nullptr, &e));
    }
    EXPECT_EQ(env->messages().texts(), QStringList{QStringLiteral("اطلاعات سهامداران این شرکت فعلا در دسترس نیست.   ")});
}


TEST_F(LocalScreens, TheWatchListHandsOverTheLocalCompanyWithEveryField)
{
    ASSERT_NE(myQuarvelFrm, nullptr);
    qdata::DataSet &basket = DmServer->myBasketVirTbl;
    if (!basket.Active())
        basket.Open();
    // Adds the local company to the watch list with a Field00 value. The row is removed again at
    // the end.
    basket.Append();
    basket.FieldByName(u"namad")->SetAsString(LocalOnly);
    basket.FieldByName(u"Field00")->SetAsString(QStringLiteral("99"));
    basket.Post();
    myQuarvelFrm->show();
    QApplication::processEvents();
    ASSERT_TRUE(basket.Locate(QStringLiteral("namad"), LocalOnly));
    fillStaleCompany();
    {
        HubCloser closer(myQuarvelFrm);
        // A double-click on the located row hands the company to the hub, which the closer shuts.
        myQuarvelFrm->DBGrid1DblClick();
        EXPECT_EQ(closer.hubSymbols, QStringList{LocalOnly});
        EXPECT_EQ(closer.companyWhileHubUp, currentCompany()) << "the hub keeps the local company";
    }
    expectLocalCompany();
    EXPECT_FALSE(Dm->companyTbl.Filtered());
    myQuarvelFrm->close();
    QApplication::processEvents();
    // The row is located again, because the hand-off may have moved the cursor. It is deleted only
    // if found.
    if (basket.Locate(QStringLiteral("namad"), LocalOnly))
        basket.Delete();
}

} // namespace
