// The hub's at-a-glance and peers hot spots against quarvel-server's
// company-data service over real HTTPS, with a certificate of a throwaway test
// CA that only the client's settings trust.
#include "clienttestenv.h"
#include "whilemodal.h"

#include "client/company/comdifffrm.h"
#include "client/company/companydata.h"
#include "client/company/companyinfo3frm.h"
#include "client/company/propfrm.h"
#include "client/core/appexception.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/screening/companyhandoff.h"
#include "platform/data/dataset.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/waitbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <ostream>

// Readable failures.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Instrument codes whose replies go wrong on purpose (the server's test faults).
const QStringList kFaults = {
    QStringLiteral("900500:status500"),    QStringLiteral("900302:redirect"), QStringLiteral("900201:invalid_json"),
    QStringLiteral("900204:no_status"),    QStringLiteral("900000:result0"),  QStringLiteral("900408:slow"),
    QStringLiteral("900777:nulls"),        QStringLiteral("900999:not_a_number"),
    QStringLiteral("810003:not_a_number"),
};

// Industry shared by the three companies that make up the peers table.
const QString kIndustry = QStringLiteral("صنعت آزمون");
// Symbol that most tests make current in the hub; its fixture rows carry inscode 800001.
const QString kMain = QStringLiteral("تستا");
const QString kPeerB = QStringLiteral("تستب");
const QString kPeerY = QStringLiteral("تستي");    // the service spells it "تستی"

// Rows for both tables the service reads. Three companies share one industry, with full, partial
// and mostly null figures. Four share another industry, have a last_price_time that is not a date,
// and hold small whole-number figures. Two have nulls almost everywhere, and one carries an
// instrument code from the fault list. Texts such as 'inf' and a lone pair of quotes are stored as
// they are, so the tests can check how the windows show them.
const char kFixture[] =
    "INSERT INTO companies (namad, name, first_finance_month, industry, type, tse_code, code, eng_url, inscode, market2,"
    " shenavar, last_month_rep, last_season_rep, industry_rate, nav) VALUES"
    " ('تستا','تست يكم',7,'صنعت آزمون','توليدي','IRO1TSTA0001','TSTA1','tsta','800001','بورس','25',"
    "  '1403/01/31','1402/12/29','2','2000'),"
    " ('تستب','تست دوم',1,'صنعت آزمون','توليدي','IRO1TSTB0001','TSTB1','tstb','800002','بورس','30',"
    "  '1403/01/30',NULL,'3','1500'),"
    " ('تستي','تست سوم',12,'صنعت آزمون',NULL,'IRO1TSTY0001','TSTY1','tsty','800003','فرابورس',NULL,"
    "  NULL,'1402/09/30',NULL,NULL),"
    " ('خطاا','خطا يكم',1,'صنعت خطا','توليدي','IRO1KHTA0001','KHTA1','khta','810001','بورس','10',NULL,NULL,NULL,NULL),"
    " ('خطاب','خطا دوم',1,'صنعت خطا','توليدي','IRO1KHTB0001','KHTB1','khtb','810002','بورس','10',NULL,NULL,NULL,NULL),"
    " ('خطاج','خطا سوم',1,'صنعت خطا','توليدي','IRO1KHTJ0001','KHTJ1','khtj','810003','بورس','10',NULL,NULL,NULL,NULL),"
    " ('خطاد','خطا چهارم',1,'صنعت خطا','توليدي','IRO1KHTD0001','KHTD1','khtd','810004','بورس','10',NULL,NULL,NULL,NULL),"
    " ('خاليا','خالي',NULL,NULL,NULL,'IRO1KHAL0001',NULL,NULL,'900777',NULL,NULL,NULL,NULL,NULL,NULL),"
    " ('خاليب','خالي دوم',NULL,NULL,NULL,'IRO1KHAL0002',NULL,NULL,'900778',NULL,NULL,NULL,NULL,NULL,NULL),"
    " ('نادرست','نادرست',3,NULL,NULL,'IRO1NADR0001',NULL,NULL,'900999',NULL,NULL,NULL,NULL,NULL,NULL);"
    "INSERT INTO company_view (namad, inscode, title, symbol_status, last_price_time, price_close, price_close_percent,"
    " price_open, price_final, price_final_percent, price_yesterday_final, price_day_max, price_day_min,"
    " price_mojaz_max, price_mojaz_min, trade_count, trade_volume, trade_value, month_vol_avg, base_vol, tedad_saham,"
    " eps, pe, sector_pe, ps, saham_shenavar, supply_demand, kharid_haghighi_volume, kharid_haghighi_count,"
    " kharid_hoghoghi_volume, kharid_hoghoghi_count, foroosh_haghighi_volume, foroosh_haghighi_count,"
    " foroosh_hoghoghi_volume, foroosh_hoghoghi_count) VALUES"
    " ('تستا','800001','تست يكم-بورس','مجاز-محفوظ','1403/02/01 12:29:59',1000,-1.25,990,1011,0.75,1005,1020,980,"
    "  1055,955,321,1500000,2250000000,800000,400000,3000000000000,'inf','7.50','6.10','inf','''''',"
    "  '[[1,11,12,13,14,15,16],[2,21,22,23,24,25,26],[3,31,32,33,34,35,36],[4,41,42,43,44,45,46],[5,51,52,53,54,55,56]]',"
    "  100,2,300,4,500,6,700,8),"
    " ('تستب','800002','تست دوم-بورس','مجاز','1403/02/01 12:29:59',2000,2.25,1990,2010,1.25,1980,2050,1950,"
    "  2100,1900,45,2500,5000000,3000,2000,1000000000,'120','16.5','6.10','2.75','30',NULL,"
    "  NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " ('تستی','800003','تست سوم - فرابورس','ممنوع-متوقف','1403/01/28 10:00:00',500,-0.25,500,505,-0.75,510,505,500,"
    "  530,490,0,0,0,12,100,2000000,'-5','-100','6.10','0.50','''''',NULL,"
    "  NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " ('خطاا','810001','خطا يكم-بورس','مجاز','x',10,0.25,10,10,0.25,10,10,10,10,10,1,1,1,1,1,1,'1','1','1','1','1',NULL,"
    "  NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " ('خطاب','810002','خطا دوم-بورس','مجاز','x',20,0.25,20,20,0.25,20,20,20,20,20,2,2,2,2,2,2,'2','2','2','2','2',NULL,"
    "  NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " ('خطاج','810003','خطا سوم-بورس','مجاز','x',30,0.25,30,30,0.25,30,30,30,30,30,3,3,3,3,3,3,'3','3','3','3','3',NULL,"
    "  NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " ('خطاد','810004','خطا چهارم-بورس','مجاز','x',40,0.25,40,40,0.25,40,40,40,40,40,4,4,4,4,4,4,'4','4','4','4','4',NULL,"
    "  NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " ('خاليا','900777',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
    "  NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " ('خاليب','900778',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
    "  NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " ('نادرست','900999','نادرست-پايه','مجاز','1403/02/01 09:00:00',70,0.25,70,70,0.25,70,71,69,72,68,9,900,9000,90,"
    "  9,9000,'9','9','9','9','9',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL)";

ClientTestEnv &env()
{
    // The static flag limits enableCompanyService to one call per process, made before instance()
    // is reached, with the fault list and the value 2500.
    static bool configured = false;
    if (!configured) {
        ClientTestEnv::enableCompanyService({kFaults, 2500});
        configured = true;
    }
    return ClientTestEnv::instance();
}

QString gridText(const QTableWidget *g, int row, int column)
{
    const QTableWidgetItem *item = g->item(row, column);
    // A cell that was never set has no item and reads as an empty string.
    return item ? item->text() : QString();
}

QColor textColour(const QLabel *l)
{
    // The WindowText entry of the label's palette is where the window puts the colour of its text.
    return l->palette().color(QPalette::WindowText);
}

QStringList snapshots()
{
    // Only .xlsx files, sorted by name, so lists of snapshots compare in a fixed order.
    return QDir(env().dataFolder()).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
}

// Two fills in one second share a name: tests that count copies start from none.
void removeSnapshots()
{
    QDir folder(env().dataFolder());
    for (const QString &f : snapshots())
        folder.remove(f);
}

// Fixture for every test here. It loads the fixture rows once per process, shows the main window
// and clears the recorded messages. On teardown it hides the hub and restores the settings a case
// may change, then checks that no wait box is left and that the company table is unfiltered.
class CompanyDataWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClientTestEnv &e = env();
        // Both windows must already exist, since every test drives one of them through the hub.
        ASSERT_NE(companyInfo3Frm, nullptr);
        ASSERT_NE(com_DiffFrm, nullptr);
        // The static flag runs the insert script only once for all tests in the process, and
        // reloadCompanies follows it so the client picks up the new companies.
        static bool loaded = false;
        if (!loaded) {
            ASSERT_TRUE(e.database().execScript(kFixture));
            e.reloadCompanies();
            loaded = true;
        }
        // The program-wide handler closes the active window only before the
        // main window shows.
        mainFrm->show();
        // Clearing here makes each test count only the messages that it caused.
        e.messages().clear();
    }

    void TearDown() override
    {
        if (propFrm)
            propFrm->hide();
        restoreSettings();
        // Any wait box still open after the test would be the active handle, so a null handle
        // shows that every fill closed its box.
        EXPECT_EQ(qui::activeHandle(), nullptr) << "a wait box stayed open";
        // A filter left on companyCTbl would narrow the company table for the tests that follow.
        EXPECT_FALSE(DmServer->companyCTbl.Filtered());
    }

    static void restoreSettings()
    {
        // The values every test starts from: a 20000 ms timeout, and the user and trust file the
        // environment holds for the service.
        env().setSetting(QStringLiteral("CompanyData/TimeoutMs"), QStringLiteral("20000"));
        env().setSetting(QStringLiteral("CompanyData/User"), env().companyServiceUser());
        env().setSetting(QStringLiteral("CompanyData/CaFile"), env().companyServiceCaFile());
    }

    // The hub shows `symbol` as the current company, as a hand-off leaves it.
    void makeCurrent(const QString &symbol)
    {
        // The hub is hidden and shown again around the new symbol, so its show runs with that
        // symbol already in Label5.
        propFrm->hide();
        propFrm->Label5->setText(symbol);
        mainFrm->namad_name = symbol;
        propFrm->show();
        ASSERT_EQ(mainFrm->namad_name, symbol);
        // selectCurrentCompany must succeed with the reference copy rules and must still leave the
        // name as given.
        ASSERT_TRUE(selectCurrentCompany(CopyRules::reference()));
        ASSERT_EQ(mainFrm->namad_name, symbol);
        propFrm->FormShow();   // the hot spots follow the company's codes
    }

    // Runs `open`, which shows `window` modally; as soon as the window is up
    // and its show handler is through (no wait box open), runs `inside`, then
    // closes the window. The poll lasts only as long as `open`: a window that
    // never showed leaves nothing armed that would act on the next window.
    // Returns whether `inside` ran.
    static bool whileShown(QWidget *window, const std::function<void()> &open,
                           const std::function<void()> &inside = [] {})
    {
        // settledModal is the readiness check handed to whileModal, so inside runs only once the
        // window counts as settled.
        return whileModal(window, open, inside, [window] { return settledModal(window); });
    }

    static std::string messageTexts()
    {
        // Joined with bars so that all recorded messages fit into one failure line.
        return env().messages().texts().join(QLatin1Char('|')).toStdString();
    }

    QString messagesAndLog() const
    {
        // The messages followed by the server's log: the two places the credential checks search.
        return env().messages().texts().join(QLatin1Char('\n')) + env().server().log();
    }
};

// ---------------------------------------------------------------- at a glance

TEST_F(CompanyDataWindows, AtAGlanceShowsTheCompanyAsSent)
{
    makeCurrent(kMain);
    TcompanyInfo3Frm *w = companyInfo3Frm;
    // A left click on the hub's Label2 opens the at-a-glance window; the checks run inside,
    // because whileShown closes the window after them.
    const bool shown = whileShown(w, [] { QTest::mouseClick(propFrm->Label2, Qt::LeftButton); }, [&] {
        struct Case { QLabel *label; QString text; };
        // Lines that open with a Latin term carry a right-to-left mark, so they read as Persian lines.
        const QString rlm(QChar(0x200F));
        // Each text comes straight from the fixture row for 800001. Large counts are scaled with a
        // unit word, for example 1500000 as 1.5 and 2250000000 as 2.25. Label8 keeps only its
        // prefix, while Label9, Label11 and Label10 hold the day's high, a dash and the low.
        const Case cases[] = {
            {w->Label28, QStringLiteral("وضعیت: مجاز-محفوظ")},
            {w->Label1, QStringLiteral("تاریخ اطلاعات: 1403/02/01 12:29:59 ")},
            {w->Label2, QStringLiteral("آخرین معامله: 1000")},
            {w->Label3, QStringLiteral("-1.25 %")},
            {w->Label4, QStringLiteral("قیمت آغازین: 990")},
            {w->Label5, QStringLiteral("قیمت پایانی: 1011")},
            {w->Label6, QStringLiteral("0.75 %")},
            {w->Label7, QStringLiteral("قیمت روز قبل: 1005")},
            {w->Label8, QStringLiteral("بازه تغییر روزانه: ")},
            {w->Label9, QStringLiteral("1020")},
            {w->Label11, QStringLiteral("-")},
            {w->Label10, QStringLiteral("980")},
            {w->Label12, QStringLiteral("بازه مجاز : 1055 - 955")},
            {w->Label13, QStringLiteral("دفعات معامله: 321")},
            {w->Label14, QStringLiteral("حجم معاملات: 1.5 میلیون")},
            {w->Label15, QStringLiteral("ارزش معاملات: 2.25 میلیارد")},
            {w->Label16, QStringLiteral("میانگین حجم ماه: 800000")},
            {w->Label17, QStringLiteral("حجم مبنا: 400000")},
            {w->Label18, QStringLiteral("تعداد کل سهام: 3 هزار میلیارد")},
            {w->Label20, rlm + QStringLiteral("EPS: inf")},         // only P/S drops "inf"
            {w->Label21, rlm + QStringLiteral("P/E (شرکت): 7.50")},
            {w->Label29, rlm + QStringLiteral("P/E (گروه): 6.10")},
            {w->Label36, rlm + QStringLiteral("P/S: ")},
            {w->Label27, QStringLiteral("سهام شناور: -")},    // "''"
            {w->Label30, QStringLiteral("سال مالی: 06/31")},
            {w->Label34, rlm + QStringLiteral("NAV: 2000")},
            {w->Label35, rlm + QStringLiteral("P/NAV: %51")},       // 1011 x 100 / 2000 = 50.55
        };
        for (const Case &c : cases)
            EXPECT_EQ(c.label->text(), c.text) << c.label->objectName().toStdString();
        // Each Latin-first label must count as right-to-left text, which its leading mark gives
        // it.
        for (QLabel *latinFirst : {w->Label20, w->Label21, w->Label29, w->Label36, w->Label34, w->Label35})
            EXPECT_TRUE(latinFirst->text().isRightToLeft()) << latinFirst->objectName().toStdString();
        EXPECT_EQ(w->Panel1->text(), QStringLiteral("تست يكم | بورس | صنعت: صنعت آزمون"));
        EXPECT_EQ(w->indus, kIndustry);
        EXPECT_EQ(textColour(w->Label28), QColor(0, 128, 0));    // "مجاز" among other words
        // The negative change is red, while the positive change below it is green.
        EXPECT_EQ(textColour(w->Label3), QColor(255, 0, 0));
        EXPECT_EQ(textColour(w->Label6), QColor(0, 128, 0));
        // 50.55 percent of NAV falls in the dark green band, the same band as in PriceToNavBands.
        EXPECT_EQ(textColour(w->Label35), QColor(0, 128, 0));
        EXPECT_TRUE(w->Label34->isVisible());
        // Five order-book rows: the first three, each value in its column.
        const QStringList demand[] = {{"12", "15", "13"}, {"22", "25", "23"}, {"32", "35", "33"}};
        const QStringList supply[] = {{"14", "16", "11"}, {"24", "26", "21"}, {"34", "36", "31"}};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(gridText(w->StringGrid1, r + 1, c), demand[r][c]) << r << "," << c;
                EXPECT_EQ(gridText(w->StringGrid2, r + 1, c), supply[r][c]) << r << "," << c;
            }
        }
        EXPECT_EQ(gridText(w->StringGrid1, 0, 0), QStringLiteral("تعداد"));
        EXPECT_EQ(gridText(w->StringGrid2, 0, 0), QStringLiteral("قیمت"));
        // StringGrid3 holds the kharid volume and count per kind (100 and 2, then 300 and 4), and
        // StringGrid4 holds the foroosh pairs (500 and 6, then 700 and 8).
        EXPECT_EQ(gridText(w->StringGrid3, 1, 0), QStringLiteral("حقیقی"));
        EXPECT_EQ(gridText(w->StringGrid3, 1, 1), QStringLiteral("100"));
        EXPECT_EQ(gridText(w->StringGrid3, 1, 2), QStringLiteral("2"));
        EXPECT_EQ(gridText(w->StringGrid3, 2, 1), QStringLiteral("300"));
        EXPECT_EQ(gridText(w->StringGrid3, 2, 2), QStringLiteral("4"));
        EXPECT_EQ(gridText(w->StringGrid4, 1, 1), QStringLiteral("500"));
        EXPECT_EQ(gridText(w->StringGrid4, 2, 2), QStringLiteral("8"));
        // No wait box is open while the filled window is shown.
        EXPECT_EQ(qui::activeHandle(), nullptr);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(env().messages().count(), 0) << messageTexts();
    // Once whileShown has closed it, the window is hidden, and HttpOk still records that the
    // request succeeded.
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(companyInfo3::HttpOk);
}

TEST_F(CompanyDataWindows, PriceToNavBands)
{
    makeCurrent(kMain);
    struct Case { int finalPrice; QString nav; QString text; QColor colour; bool shown; };
    // P/NAV is price_final x 100 / NAV, rounded with halves going to the even number. 1050 x 100 /
    // 2100 = 50 gives bright green, 50.55 rounds to 51 and gives dark green, 85.5 rounds to 86 and
    // 100.5 to 100, both orange, and 101.5 rounds to 102 and gives red. A NAV of 0 shows a dash
    // with no colour checked, and an empty NAV hides both labels.
    const Case cases[] = {
        {1050, QStringLiteral("2100"), QStringLiteral("P/NAV: %50"), QColor(0, 255, 0), true},
        {1011, QStringLiteral("2000"), QStringLiteral("P/NAV: %51"), QColor(0, 128, 0), true},
        {1710, QStringLiteral("2000"), QStringLiteral("P/NAV: %86"), QColor(255, 165, 0), true},
        {2010, QStringLiteral("2000"), QStringLiteral("P/NAV: %100"), QColor(255, 165, 0), true},
        {2030, QStringLiteral("2000"), QStringLiteral("P/NAV: %102"), QColor(255, 0, 0), true},
        {1050, QStringLiteral("0"), QStringLiteral("P/NAV: -"), QColor(), true},
        {1050, QString(), QString(), QColor(), false},     // no NAV: both labels hidden
    };
    TcompanyInfo3Frm *w = companyInfo3Frm;
    for (const Case &c : cases) {
        // Each case rewrites price_final for 800001 before the button opens the window again.
        ASSERT_TRUE(env().database().exec(QStringLiteral("update company_view set price_final = :f where inscode = '800001'"),
                                          {{QStringLiteral("f"), c.finalPrice}}));
        // The NAV is read from mainFrm->namad_nav rather than the database, so each case sets it
        // there.
        mainFrm->namad_nav = c.nav;
        QString text;
        QColor colour;
        bool navShown = false;
        bool ratioShown = false;
        const bool shown = whileShown(w, [] { propFrm->Button200Click(); }, [&] {
            text = w->Label35->text();
            colour = textColour(w->Label35);
            navShown = w->Label34->isVisible();
            ratioShown = w->Label35->isVisible();
        });
        ASSERT_TRUE(shown) << c.finalPrice << " " << messageTexts();
        EXPECT_EQ(navShown, c.shown) << c.nav.toStdString();
        EXPECT_EQ(ratioShown, c.shown) << c.nav.toStdString();
        if (c.shown) {
            // An empty expected text is compared as it is; any other gains the right-to-left mark
            // that the window puts before Latin-first lines.
            EXPECT_EQ(text, c.text.isEmpty() ? c.text : QChar(0x200F) + c.text) << c.finalPrice << "/" << c.nav.toStdString();
        }
        // An invalid QColor marks the cases whose colour is not checked.
        if (c.colour.isValid()) {
            EXPECT_EQ(colour, c.colour) << c.finalPrice << "/" << c.nav.toStdString();
        }
    }
    // Puts back the fixture price that the other tests expect.
    env().database().exec(QStringLiteral("update company_view set price_final = 1011 where inscode = '800001'"));
    EXPECT_EQ(env().messages().count(), 0);
}

TEST_F(CompanyDataWindows, AFailedRequestClosesTheWindowAndLeavesNothingOfTheLastCompany)
{
    struct Case
    {
        const char *name;
        QString insCode;
        QString settingKey;      // changed for this case only
        QString settingValue;
        QStringList says;        // the message starts with the failure text and holds these
        bool plainRefusal;       // the text of a reply without "status":200
    };
    // A path in the temp folder where no file exists, for the case of a missing trust file.
    const QString wrongCa = env().tempDir() + QStringLiteral("/no-such-ca.pem");
    // Each case makes one request fail in a different way: a 500 status, a redirect, a reply
    // slower than a 700 ms timeout, a user the service rejects, an unknown code, an empty
    // trust-file setting, a trust file that does not exist, and a reply without status 200. Only
    // the last gives the NotAccepted text; the others give RequestFailed followed by the error's
    // own text.
    const Case cases[] = {
        {"server error", QStringLiteral("900500"), {}, {}, {QStringLiteral("500")}, false},
        {"redirect to another host", QStringLiteral("900302"), {}, {}, {QStringLiteral("another host")}, false},
        {"slow reply", QStringLiteral("900408"), QStringLiteral("CompanyData/TimeoutMs"), QStringLiteral("700"),
         {QStringLiteral("imed out")}, false},
        {"wrong credentials", QStringLiteral("800001"), QStringLiteral("CompanyData/User"), QStringLiteral("intruder"),
         {QStringLiteral("401")}, false},
        {"unknown company", QStringLiteral("999999"), {}, {}, {QStringLiteral("404")}, false},
        {"untrusted certificate", QStringLiteral("800001"), QStringLiteral("CompanyData/CaFile"), QString(),
         {QStringLiteral("certificate")}, false},
        {"missing trust file", QStringLiteral("800001"), QStringLiteral("CompanyData/CaFile"), wrongCa, {}, false},
        {"no status 200", QStringLiteral("900204"), {}, {}, {}, true},
    };
    TcompanyInfo3Frm *w = companyInfo3Frm;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A good fill first, so that the failure has something to leave behind.
        makeCurrent(kMain);
        ASSERT_TRUE(whileShown(w, [] { propFrm->Button200Click(); })) << messageTexts();
        ASSERT_EQ(w->Label2->text(), QStringLiteral("آخرین معامله: 1000"));
        // Clears the good fill's record so the check below counts only the failure's message.
        env().messages().clear();

        // The setting is changed after the good fill and restored at the end of the loop, so each
        // case differs from the baseline by at most one setting.
        if (!c.settingKey.isEmpty())
            env().setSetting(c.settingKey, c.settingValue);
        // The code is changed without makeCurrent, so only the request made for the window is sent
        // with it.
        mainFrm->namad_InsCode = c.insCode;
        propFrm->Button200Click();   // shows, fails and closes itself
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(companyInfo3::HttpOk);
        EXPECT_EQ(qui::activeHandle(), nullptr);
        // Exactly one message, of the plain kind, whatever the failure.
        ASSERT_EQ(env().messages().count(), 1) << messageTexts();
        const RecordedMessage m = env().messages().last();
        EXPECT_EQ(m.kind, qui::MessageKind::Plain);
        if (c.plainRefusal) {
            EXPECT_EQ(m.text, CompanyDataTexts::NotAccepted);
        } else {
            EXPECT_TRUE(m.text.startsWith(CompanyDataTexts::RequestFailed)) << m.text.toStdString();
            EXPECT_GT(m.text.size(), CompanyDataTexts::RequestFailed.size()) << "the error's own text follows";
            for (const QString &part : c.says)
                EXPECT_TRUE(m.text.contains(part)) << m.text.toStdString();
        }
        // Nothing of the company shown before stays on the window.
        EXPECT_EQ(w->Label2->text(), QStringLiteral("آخرین معامله: "));
        EXPECT_EQ(w->Label5->text(), QStringLiteral("قیمت پایانی: "));
        EXPECT_EQ(w->Label20->text(), QChar(0x200F) + QStringLiteral("EPS: "));
        // The order-book and trade grids are emptied as well as the labels.
        EXPECT_EQ(gridText(w->StringGrid1, 1, 0), QString());
        EXPECT_EQ(gridText(w->StringGrid3, 1, 1), QString());

        // Restored inside the loop, so the next case's good fill runs with working settings.
        restoreSettings();
    }
    // The redirect was refused before anything went to the other host, and
    // the credentials appear in no message and no log line.
    const QString all = messagesAndLog();
    EXPECT_FALSE(all.contains(env().companyServicePassword()));
    const QString basic = QString::fromLatin1(
        (env().companyServiceUser() + QLatin1Char(':') + env().companyServicePassword()).toUtf8().toBase64());
    EXPECT_FALSE(all.contains(basic));
}

TEST_F(CompanyDataWindows, RepliesWithGapsShowThePrefixesAlone)
{
    // Invalid JSON that holds "status":200, null members, missing members.
    const QString cases[] = {QStringLiteral("900201"), QStringLiteral("900777"), QStringLiteral("900778")};
    TcompanyInfo3Frm *w = companyInfo3Frm;
    for (const QString &code : cases) {
        SCOPED_TRACE(code.toStdString());
        makeCurrent(kMain);
        // The main company fills every label first.
        ASSERT_TRUE(whileShown(w, [] { propFrm->Button200Click(); })) << messageTexts();
        // The instrument code is changed without makeCurrent, so the request for the gap code
        // follows a full fill of the main company.
        mainFrm->namad_InsCode = code;
        // With no NAV, the P/NAV labels are hidden, as the last PriceToNavBands case shows.
        mainFrm->namad_nav.clear();
        QStringList texts;
        QStringList cells;
        const bool shown = whileShown(w, [] { propFrm->Button200Click(); }, [&] {
            for (QLabel *l : {w->Label28, w->Label1, w->Label2, w->Label3, w->Label5, w->Label9, w->Label12, w->Label14,
                              w->Label18, w->Label20, w->Label36, w->Label27})
                texts.append(l->text());
            for (QTableWidget *g : {w->StringGrid1, w->StringGrid2, w->StringGrid3, w->StringGrid4})
                for (int r = 1; r < g->rowCount(); ++r)
                    for (int c = g == w->StringGrid3 || g == w->StringGrid4 ? 1 : 0; c < 3; ++c)
                        cells.append(gridText(g, r, c));
        });
        ASSERT_TRUE(shown) << messageTexts();
        // Every label falls back to its bare prefix, with nothing of the main company left: Label9
        // is entirely empty, and Label27 still shows its dash.
        EXPECT_EQ(texts, QStringList({QStringLiteral("وضعیت: "), QStringLiteral("تاریخ اطلاعات:  "),
                                      QStringLiteral("آخرین معامله: "), QStringLiteral(" %"), QStringLiteral("قیمت پایانی: "),
                                      QString(), QStringLiteral("بازه مجاز :  - "), QStringLiteral("حجم معاملات: "),
                                      QStringLiteral("تعداد کل سهام: "), QChar(0x200F) + QStringLiteral("EPS: "), QChar(0x200F) + QStringLiteral("P/S: "),
                                      QStringLiteral("سهام شناور: -")}));
        EXPECT_EQ(cells.join(QString()), QString());
        EXPECT_EQ(cells.size(), 9 + 9 + 4 + 4);
        // Gaps are no failure: the request counts as successful and no message is shown.
        EXPECT_TRUE(companyInfo3::HttpOk);
        EXPECT_EQ(env().messages().count(), 0);
    }
}

TEST_F(CompanyDataWindows, ATextThatIsNoNumberStopsTheFillThroughTheProgramsHandler)
{
    makeCurrent(kMain);
    TcompanyInfo3Frm *w = companyInfo3Frm;
    ASSERT_TRUE(whileShown(w, [] { propFrm->Button200Click(); })) << messageTexts();
    // The first fill leaves inf in EPS, so an EPS that stayed behind would be seen later.
    ASSERT_EQ(w->Label20->text(), QChar(0x200F) + QStringLiteral("EPS: inf"));

    // This company's reply holds n/a for its counts, and a later step in the fill fails to convert
    // that to a floating point value.
    makeCurrent(QStringLiteral("نادرست"));
    QString before;
    QString stoppedAt;
    QString after;
    // The labels are read while the window is still up after the error: the one before the failing
    // step shows n/a as text, the failing one keeps its bare prefix, and a later one has been
    // cleared.
    const bool shown = whileShown(w, [] { propFrm->Button200Click(); }, [&] {
        before = w->Label13->text();
        stoppedAt = w->Label14->text();
        after = w->Label20->text();
    });
    EXPECT_TRUE(shown);
    ASSERT_EQ(env().messages().count(), 1);
    // The error goes to the program's generic handler, which records exactly one message in the
    // genericErrorText form.
    EXPECT_EQ(env().messages().last().text, genericErrorText(QStringLiteral("'n/a' is not a valid floating point value")));
    EXPECT_EQ(before, QStringLiteral("دفعات معامله: n/a"));
    EXPECT_EQ(stoppedAt, QStringLiteral("حجم معاملات: "));
    EXPECT_EQ(after, QChar(0x200F) + QStringLiteral("EPS: ")) << "the earlier company's EPS must not stay";
    EXPECT_EQ(qui::activeHandle(), nullptr);
}

// ---------------------------------------------------------------- peers

TEST_F(CompanyDataWindows, PeersShowTheCompanyAndItsIndustryAndKeepASnapshot)
{
    makeCurrent(kMain);
    Tcom_DiffFrm *w = com_DiffFrm;
    // Emptied first, so the one snapshot found afterwards belongs to this fill.
    removeSnapshots();
    QList<QStringList> rows;
    QList<QColor> statusColours;
    QString header;
    // A click on the hub's Label11 opens the peers window.
    const bool shown = whileShown(w, [] { QTest::mouseClick(propFrm->Label11, Qt::LeftButton); }, [&] {
        for (int r = 0; r < w->AdvStringGrid1->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < w->AdvStringGrid1->columnCount(); ++c)
                cells.append(gridText(w->AdvStringGrid1, r, c));
            rows.append(cells);
            // Column 2's foreground holds the status colour of each row.
            statusColours.append(w->AdvStringGrid1->item(r, 2)->foreground().color());
        }
        header = w->Label1->text();
        // The peers window takes the hub's size.
        EXPECT_EQ(w->size(), propFrm->size());
    });
    ASSERT_TRUE(shown) << messageTexts();
    EXPECT_EQ(env().messages().count(), 0) << messageTexts();
    EXPECT_EQ(header, QStringLiteral("شرکت های هم صنعت: تستا\nصنعت: صنعت آزمون"));
    // One row per company of the industry, the current one first. The floating share gains a
    // percent sign, and a lone pair of quotes shows as an empty cell here, while the at-a-glance
    // window shows a dash. Peer Y's title comes from its company_view row, which spells the symbol
    // differently.
    const QList<QStringList> expected = {
        {kMain, QStringLiteral("بورس"), QStringLiteral("مجاز-محفوظ"), QStringLiteral("1011"), QStringLiteral("0.75"),
         QStringLiteral("321"), QStringLiteral("2.25 میلیارد"), QStringLiteral("1.5 میلیون"), QStringLiteral("800000"),
         QStringLiteral("400000"), QStringLiteral("3 هزار میلیارد"), QString(), QStringLiteral("inf"),
         QStringLiteral("7.50"), QStringLiteral("6.10"), QStringLiteral("inf")},
        {kPeerB, QStringLiteral("بورس"), QStringLiteral("مجاز"), QStringLiteral("2000"), QStringLiteral("2.25"),
         QStringLiteral("45"), QStringLiteral("5 میلیون"), QStringLiteral("2500"), QStringLiteral("3000"),
         QStringLiteral("2000"), QStringLiteral("1 میلیارد"), QStringLiteral("30%"), QStringLiteral("120"),
         QStringLiteral("16.5"), QStringLiteral("6.10"), QStringLiteral("2.75")},
        {kPeerY, QStringLiteral("فرابورس"), QStringLiteral("ممنوع-متوقف"), QStringLiteral("500"), QStringLiteral("-0.25"),
         QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("12"), QStringLiteral("100"),
         QStringLiteral("2 میلیون"), QString(), QStringLiteral("-5"), QStringLiteral("-100"), QStringLiteral("6.10"),
         QStringLiteral("0.50")},
    };
    EXPECT_EQ(rows, expected);
    // The main row's status is red here, while the at-a-glance window shows the same status in
    // green.
    EXPECT_EQ(statusColours, (QList<QColor>{QColor(255, 0, 0), QColor(0, 0, 0), QColor(255, 0, 0)}));

    // One workbook, read back by openpyxl.
    const QStringList added = snapshots();
    ASSERT_EQ(added.size(), 1);
    // The name is the date with dashes, then six time digits, then the .xlsx extension.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}-\\d{6}\\.xlsx$")).match(added[0]).hasMatch())
        << added[0].toStdString();
    QProcess reader;
    // The script named by QUARVEL_READ_SNAPSHOT prints the workbook as JSON: an rtl flag and a
    // cells map with each cell's value and colour.
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUARVEL_READ_SNAPSHOT), QDir(env().dataFolder()).filePath(added[0])});
    // Gives the script up to 60 seconds to finish.
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject book = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    const auto cell = [&cells](const char *name) { return cells.value(QLatin1String(name)).toObject(); };
    EXPECT_TRUE(book.value(QStringLiteral("rtl")).toBool());
    EXPECT_EQ(cell("A1").value(QStringLiteral("value")).toString(), QStringLiteral("نماد"));
    EXPECT_EQ(cell("P1").value(QStringLiteral("value")).toString(), QStringLiteral("P/S"));
    EXPECT_EQ(cell("A2").value(QStringLiteral("value")).toString(), kMain);
    EXPECT_EQ(cell("H2").value(QStringLiteral("value")).toString(), QStringLiteral("1.5 میلیون"));
    EXPECT_EQ(cell("D2").value(QStringLiteral("value")).toString(), QStringLiteral("1011"));   // kept as text
    EXPECT_EQ(cell("A4").value(QStringLiteral("value")).toString(), kPeerY);
    // Colours are six-digit RGB hex: the third peer's status and negative change are red, and peer
    // B's positive change is green, as in the grid.
    EXPECT_EQ(cell("C4").value(QStringLiteral("color")).toString(), QStringLiteral("FF0000"));
    EXPECT_EQ(cell("E4").value(QStringLiteral("color")).toString(), QStringLiteral("FF0000"));
    EXPECT_EQ(cell("E3").value(QStringLiteral("color")).toString(), QStringLiteral("008000"));
    // The header row and three companies end at row 4, so row 5 does not exist.
    EXPECT_FALSE(cells.contains(QStringLiteral("A5")));
}

TEST_F(CompanyDataWindows, RefusedPeerRepliesOpenAnEmptyRowWithoutASnapshot)
{
    struct Case { const char *name; QString insCode; QString errorTitle; };
    // A service result of 0, and a peer whose title carries Error with the market, each refuse the
    // whole reply. Either way the window shows one empty row and the PeersRefused message, and no
    // snapshot is written.
    const Case cases[] = {
        {"result 0", QStringLiteral("900000"), QString()},
        {"Error in the reply", QStringLiteral("800001"), QStringLiteral("Error-بورس")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeCurrent(kMain);
        // A good fill first: its rows must not stay.
        ASSERT_TRUE(whileShown(com_DiffFrm, [] { propFrm->Label11Click(); })) << messageTexts();
        // The good fill shows all three companies of the industry.
        ASSERT_EQ(com_DiffFrm->AdvStringGrid1->rowCount(), 3);
        env().messages().clear();
        // The peer's own title comes back also when a check ends the case early.
        struct TitleBack
        {
            // The destructor puts peer B's fixture title back, so this runs even when an ASSERT
            // leaves the loop body early.
            ~TitleBack()
            {
                env().database().exec(
                    QStringLiteral("update company_view set title = 'تست دوم-بورس' where inscode = '800002'"));
            }
        } titleBack;
        if (!c.errorTitle.isEmpty()) {
            ASSERT_TRUE(env().database().exec(QStringLiteral("update company_view set title = :t where inscode = '800002'"),
                                              {{QStringLiteral("t"), c.errorTitle}}));
        }
        // 900000 selects the result-0 reply, while 800001 keeps the normal reply that now carries
        // the changed peer title.
        mainFrm->namad_InsCode = c.insCode;
        removeSnapshots();
        int rowCount = -1;
        QString firstCells;
        QString header;
        const bool shown = whileShown(com_DiffFrm, [] { propFrm->Label11Click(); }, [&] {
            rowCount = com_DiffFrm->AdvStringGrid1->rowCount();
            // The grid's 16 columns, as the expected rows of the peers test show.
            for (int col = 0; col < 16; ++col)
                firstCells += gridText(com_DiffFrm->AdvStringGrid1, 0, col);
            header = com_DiffFrm->Label1->text();
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(env().messages().texts(), QStringList{CompanyDataTexts::PeersRefused});
        EXPECT_EQ(rowCount, 1);
        EXPECT_EQ(firstCells, QString());
        // The header keeps the industry, but its symbol part is empty.
        EXPECT_EQ(header, QStringLiteral("شرکت های هم صنعت: \nصنعت: صنعت آزمون"));
        EXPECT_EQ(snapshots(), QStringList());
    }
}

TEST_F(CompanyDataWindows, APeerThatCannotBeReadEndsTheRowsThere)
{
    // This company's industry holds four companies, and the third of them has counts that are not
    // numbers.
    makeCurrent(QStringLiteral("خطاا"));
    QStringList symbols;
    removeSnapshots();
    const bool shown = whileShown(com_DiffFrm, [] { propFrm->Label11Click(); }, [&] {
        for (int r = 0; r < com_DiffFrm->AdvStringGrid1->rowCount(); ++r)
            symbols.append(gridText(com_DiffFrm->AdvStringGrid1, r, 0));
    });
    EXPECT_TRUE(shown);
    // خطاج sends "n/a" for its counts: the rows before it stay, none after.
    EXPECT_EQ(symbols, (QStringList{QStringLiteral("خطاا"), QStringLiteral("خطاب")}));
    EXPECT_EQ(env().messages().count(), 0);
    EXPECT_EQ(snapshots().size(), 1) << "the fill is saved";
}

TEST_F(CompanyDataWindows, TheCompanysOwnRowThatCannotBeReadStopsBeforeTheWindowOpens)
{
    makeCurrent(QStringLiteral("نادرست"));
    removeSnapshots();
    // A window that opened late, after the click, would be seen too.
    const bool shown = whileShown(com_DiffFrm, [] {
        propFrm->Label11Click();
        QTest::qWait(50);
    });
    // The window never shows, so the error came before it opened. The one message is the generic
    // handler's, and no snapshot was written.
    EXPECT_FALSE(shown);
    EXPECT_EQ(env().messages().texts(),
              QStringList{genericErrorText(QStringLiteral("'n/a' is not a valid floating point value"))});
    EXPECT_EQ(snapshots(), QStringList());
}

TEST_F(CompanyDataWindows, PeerActionsAndBackLeaveTheHubsCompany)
{
    makeCurrent(kMain);
    // A field that the company list would give back otherwise: the hub's own
    // copy keeps it as the hub had it.
    mainFrm->namad_industry.clear();
    mainFrm->namad_shenavar = QStringLiteral("دستی");
    // Every field of the hub's current company is copied before the peers window changes mainFrm's
    // fields.
    const CurrentCompany hub{mainFrm->namad_name,    mainFrm->namad_type,    mainFrm->namad_TSECode,
                             mainFrm->namad_nav,     mainFrm->ind_rate,      mainFrm->namad_code,
                             mainFrm->namad_url,     mainFrm->namad_InsCode, mainFrm->namad_shenavar,
                             mainFrm->namad_industry, mainFrm->namad_market2, mainFrm->mah_rep,
                             mainFrm->fasl_rep};
    Tcom_DiffFrm *w = com_DiffFrm;
    QStringList glanceTitles;
    QStringList currentDuringAction;
    QString enterPicked;
    bool menuAfterEnter = false;
    int glancesShown = 0;
    const bool shown = whileShown(w, [] { propFrm->Label11Click(); }, [&] {
        // Enter opens the row menu for the current row.
        w->AdvStringGrid1->setCurrentCell(1, 0);
        QTest::keyClick(w->AdvStringGrid1, Qt::Key_Return);
        menuAfterEnter = w->PopupMenu1->isVisible();
        // selectNamad holds the symbol of the row that the menu acts on; row 1 is peer B.
        enterPicked = w->selectNamad;
        w->PopupMenu1->hide();
        // The at-a-glance window for two peers in turn.
        for (int row : {1, 2}) {
            // Chooses the row at the given point and then hides the menu, so N7 can be triggered
            // directly.
            w->rowChosen(row, QPoint(100, 100));
            w->PopupMenu1->hide();
            // N7 opens the at-a-glance window for the chosen peer; while it shows, mainFrm holds
            // that peer's name and code.
            glancesShown += whileShown(companyInfo3Frm, [w] { w->N7->trigger(); }, [&] {
                glanceTitles.append(companyInfo3Frm->Panel1->text());
                currentDuringAction.append(mainFrm->namad_name + QLatin1Char('/') + mainFrm->namad_InsCode);
            });
        }
    });
    ASSERT_TRUE(shown) << messageTexts();
    EXPECT_EQ(glancesShown, 2) << messageTexts();
    EXPECT_TRUE(menuAfterEnter);
    EXPECT_EQ(enterPicked, kPeerB);
    EXPECT_EQ(glanceTitles, (QStringList{QStringLiteral("تست دوم | بورس | صنعت: صنعت آزمون"),
                                         QStringLiteral("تست سوم | فرابورس | صنعت: صنعت آزمون")}));
    // During each action mainFrm holds the peer, name and instrument code together.
    EXPECT_EQ(currentDuringAction, (QStringList{kPeerB + QStringLiteral("/800002"), kPeerY + QStringLiteral("/800003")}));
    // Back: every field of the hub's company, exactly as it was.
    const CurrentCompany now{mainFrm->namad_name,    mainFrm->namad_type,    mainFrm->namad_TSECode,
                             mainFrm->namad_nav,     mainFrm->ind_rate,      mainFrm->namad_code,
                             mainFrm->namad_url,     mainFrm->namad_InsCode, mainFrm->namad_shenavar,
                             mainFrm->namad_industry, mainFrm->namad_market2, mainFrm->mah_rep,
                             mainFrm->fasl_rep};
    // The comparison runs field by field through CurrentCompany's equality, and it includes the
    // cleared industry and the hand-set shenavar.
    EXPECT_EQ(now, hub);
    EXPECT_EQ(propFrm->Label5->text(), kMain);
    // Closing the window sets the row selection back to the hub's company.
    EXPECT_EQ(w->selectNamad, kMain);
    EXPECT_EQ(env().messages().count(), 0) << messageTexts();

    // The ways out of the window all give the hub's company back.
    for (const char *way : {"Esc", "close box", "Label5"}) {
        SCOPED_TRACE(way);
        bool glanceShown = false;
        const bool peersShown = whileShown(w, [] { propFrm->Label11Click(); }, [&] {
            w->rowChosen(1, QPoint(100, 100));
            w->PopupMenu1->hide();
            glanceShown = whileShown(companyInfo3Frm, [w] { w->N7->trigger(); });
            // The glance has left the peer current, so the way out tried next must be what brings
            // the hub's company back.
            ASSERT_EQ(mainFrm->namad_name, kPeerB);
            // Three ways out: Escape on the window, close(), and a click on the window's Label5.
            if (qstrcmp(way, "Esc") == 0)
                QTest::keyClick(w, Qt::Key_Escape);
            else if (qstrcmp(way, "close box") == 0)
                w->close();
            else
                QTest::mouseClick(w->Label5, Qt::LeftButton);
            EXPECT_FALSE(w->isVisible());
        });
        EXPECT_TRUE(peersShown);
        EXPECT_TRUE(glanceShown);
        // Each way out restores both the name and the instrument code of the hub's company.
        EXPECT_EQ(mainFrm->namad_name, kMain);
        EXPECT_EQ(mainFrm->namad_InsCode, QStringLiteral("800001"));
    }
}

} // namespace
