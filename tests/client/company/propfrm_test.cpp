/*
 * Tests the hub window TpropFrm against an in-memory program. It covers the hot spots' layout, how
 * showing selects the handed symbol, and the symbol box. It also covers the server check each
 * action runs before it opens a company window. The Hub fixture opens three companies and answers
 * the meetings query by filtering the meetings list on the sent namad. Other chains answer with
 * empty results, which tests replace through setAnswer. FakeWindow dialogs registered with
 * registerHubWindow count how often they were shown and close themselves, so modal calls return.
 * TearDown unregisters every hub window and resets the global trade-flow values, the web opener
 * and the filter keys.
 */
#include "hubtestutil.h"

#include "client/company/chartviewerstart.h"
#include "client/company/propfrm.h"
#include "client/company/proppicture.h"
#include "client/company/prophubwindows.h"
#include "client/company/proptradeflow.h"
#include "client/company/propweb.h"
#include "client/screening/companyfilterkeys.h"
#include "common/pdate.h"
#include "common/settings.h"
#include "common/statements.h"
#include "platform/ui/hotspot.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QSettings>
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using hubtest::col;
using hubtest::column;
using hubtest::companies;
using hubtest::null;
using hubtest::result;
using hubtest::SentQuery;
using qdata::FieldType;

namespace {

qint64 today()
{
    // Today as the integer PersianToInt gives, so tests can write yesterday as today() - 1 and a
    // year back as today() - 365.
    return PersianToInt(GerToPersian(DateTimeFromQDateTime(QDateTime::currentDateTime())));
}

// A company window stand-in: records how it was opened and closes itself
// with a chosen result as soon as its modal loop runs.
class FakeWindow : public QDialog
{
public:
    // Counts show events, so a test can tell whether the hub opened the window.
    int opened = 0;
    bool maximised = false;
    // Passed to done(), so a test chooses what the hub's exec call returns.
    int result = QDialog::Accepted;
    // Runs inside the modal loop, while the window is still open, before it closes.
    std::function<void()> whileOpen;

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        ++opened;
        // Read at show time, after the hub has set the window state.
        maximised = windowState() & Qt::WindowMaximized;
        // A zero-delay timer fires once the modal loop runs, so done() ends exec and the hub's
        // handler returns to the test.
        QTimer::singleShot(0, this, [this] {
            if (whileOpen)
                whileOpen();
            done(result);
        });
    }
};

class Hub : public ::testing::Test
{
protected:
    void SetUp() override
    {
        companyfilter::clearFilterKeys();
        // namad, name, industry, type, tse_code, code, eng_url, inscode, market2,
        // shenavar, last_month_rep, last_season_rep, industry_rate, nav
        program.openCompanies(companies({
            {"كيميا", "k", null(), "2", "111", "c1", "u1", " 555 ", "m", "10", "1402/05/01", "", "4", ""},
            {"فولاد", "f", "فلزات", "1", "222", "c2", "u2", "666", "m", "", "1402/05/02", "1402/04/30", "5", "900"},
            {"آبان", "a", "غذایی", "", null(), "c3", "u3", null(), "m", "20", "", "", "6", ""},
        }));
        auto &dm = program.dm();
        // The handler reads meetings on every open, so the list assigned below is used even though
        // the handler is installed first.
        program.answerWith(dm.majmaClientDataSet, dm.majmaServerMethod, [this](const SentQuery &q) {
            qdata::ResultSet rs = result({col("namad"), col("date"), col("intDate", FieldType::Integer)}, {});
            for (const QVariantList &m : meetings) {
                if (m.value(0).toString() == q.value(QStringLiteral("namad")))
                    rs.rows.append(m);
            }
            return rs;
        });
        // An empty result with no columns until a test gives rows through setAnswer.
        program.answer(dm.SeasonClientDataSet, dm.SeasonSqlServerMethod, {});
        program.answer(dm.prdClientDataSet, dm.prdSqlServerMethod, {});
        program.answer(dm.Trade2ClientDataSet, dm.Trade2ServerMethod, {});
        program.answer(dm.TradeClientDataSet, dm.TradeServerMethod, {});
        program.answer(dm.financeClientDataSet, dm.financeServerMethod, {});
        // فولاد has a meeting today, so its dot shows; كيميا's only meeting was yesterday.
        meetings = {{"فولاد", "1402/06/01", today()}, {"كيميا", "1401/01/01", today() - 1}};
        hub = std::make_unique<TpropFrm>();
        // The hub is reached through the global propFrm, so the fixture's window is the one in
        // use.
        propFrm = hub.get();
    }
    void TearDown() override
    {
        // The hub is destroyed before the registered windows and hooks are reset.
        hub.reset();
        // Clears every HubWindow from 0 up to Nav, so no test leaves a pointer to its own dialog
        // behind.
        for (int w = 0; w <= int(HubWindow::Nav); ++w)
            registerHubWindow(HubWindow(w), nullptr);
        InsIndValues() = TradeFlowNormalisers();
        setWebPageOpener({});
        companyfilter::clearFilterKeys();
    }

    // The opener's part of a hand-off: the fields and Label5.
    void handOver(const QString &symbol)
    {
        // Copies only the name and Label5, with no TSE code or type, so tests can see what the hub
        // does with that alone.
        program.main().namad_name = symbol;
        hub->Label5->setText(symbol);
    }
    void showHub(const QString &symbol)
    {
        handOver(symbol);
        hub->show();
    }
    QStringList boxItems() const
    {
        QStringList out;
        for (int i = 0; i < hub->ComboBox1->count(); ++i)
            out.append(hub->ComboBox1->itemText(i));
        return out;
    }
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto &m : program.messages)
            out.append(m.text);
        return out;
    }

    hubtest::Program program;
    QList<QVariantList> meetings;
    std::unique_ptr<TpropFrm> hub;
};

// ---------------------------------------------------------------- layout

struct Place
{
    const char *name;
    QRect rect;
    const char *hint;
};

TEST_F(Hub, ControlsLieAtTheirPlaces)
{
    // Each hot spot's rect, tooltip and pointing cursor; an empty hint means no tooltip.
    const Place places[] = {
        {"Label13", {14, 619, 41, 39}, ""},
        {"Label2", {955, 38, 58, 52}, "اطلاعات شرکت"},
        {"Label3", {1038, 38, 57, 52}, ""},
        {"Label4", {840, 147, 253, 70}, ""},
        {"Label6", {840, 284, 253, 71}, ""},
        {"Label7", {840, 423, 255, 72}, ""},
        {"Label8", {103, 423, 252, 72}, ""},
        {"Label9", {103, 284, 252, 71}, ""},
        {"Label10", {433, 567, 326, 69}, ""},
        {"Label11", {864, 38, 58, 52}, "مقایسه با شرکتهای هم گروه"},
        {"Label12", {274, 38, 58, 52}, "نمایش مجامع شرکت"},
        {"Label14", {189, 38, 58, 52}, "تمایش شرکت در مديريت بورس تهران"},
        {"Label15", {104, 38, 58, 52}, "نمایش شرکت در کدال"},
        {"Label16", {103, 147, 255, 72}, ""},
    };
    for (const Place &p : places) {
        auto *spot = hub->findChild<qui::HotSpot *>(QString::fromLatin1(p.name));
        ASSERT_NE(spot, nullptr) << p.name;
        EXPECT_EQ(spot->geometry(), p.rect) << p.name;
        EXPECT_EQ(spot->toolTip(), QString::fromUtf8(p.hint)) << p.name;
        EXPECT_EQ(spot->cursor().shape(), Qt::PointingHandCursor) << p.name;
    }
    EXPECT_EQ(hub->findChild<QComboBox *>("ComboBox1")->geometry(), QRect(405, 45, 203, 37));
    EXPECT_EQ(hub->findChild<QLabel *>("Label17")->geometry(), QRect(270, 22, 16, 33));
    EXPECT_EQ(hub->Label17->text(), QStringLiteral("●"));
    EXPECT_FALSE(hub->ComboBox1->isEditable());
    EXPECT_EQ(hub->size(), QSize(1193, 676));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(hub->minimumSize(), hub->maximumSize());
}

// The exit icon is drawn whole above the footer band that starts at y 653,
// inside its hot spot.
TEST_F(Hub, TheExitIconStandsWholeAboveTheFooter)
{
    auto *picture = hub->findChild<PropPicture *>(QStringLiteral("Image1"));
    ASSERT_NE(picture, nullptr);
    const QImage image = picture->render().toImage();
    int lowestRed = -1;
    int leftmost = image.width(), rightmost = -1;
    // Scans the bottom-left band for strongly red pixels; the lowest must stay above y 652, and
    // the horizontal extent must stay within Label13's rect, x 14 to 54.
    for (int y = 600; y < 676; ++y) {
        for (int x = 0; x < 80; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110) {
                lowestRed = std::max(lowestRed, y);
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
        }
    }
    ASSERT_GE(lowestRed, 0) << "no exit icon drawn";
    EXPECT_LT(lowestRed, 652) << "the icon runs into the footer";
    EXPECT_GE(leftmost, 14);
    EXPECT_LT(rightmost, 14 + 41);
}

// ---------------------------------------------------------------- show and choice

TEST_F(Hub, ShowSelectsTheHandedSymbol)
{
    program.main().mah_rep = QStringLiteral("1402/05/02");
    program.main().fasl_rep = QStringLiteral("1402/04/30");
    program.main().namad_TSECode = QStringLiteral("222");
    // Moves the cursor off the first row so the test can check afterwards that the hub restored
    // it.
    program.dm().companyCTbl.SetRecNo(2);
    showHub(QStringLiteral("فولاد"));

    // The box lists the symbols sorted, whatever the row order of the list.
    EXPECT_EQ(boxItems(), (QStringList{"آبان", "فولاد", "كيميا"}));
    EXPECT_EQ(hub->ComboBox1->currentText(), QStringLiteral("فولاد"));
    EXPECT_EQ(program.main().namad_name, QStringLiteral("فولاد"));
    EXPECT_EQ(hub->Label1->text(), QStringLiteral("آخرین گزارش عملکرد ماهانه: 1402/05/02  |  "
                                                  "آخرین اطلاعات و صورتهای مالی میاندوره ای: 1402/04/30"));
    EXPECT_TRUE(hub->Label2->isEnabled());
    // A meeting today is a coming one.
    EXPECT_TRUE(hub->Label17->isVisible());
    // Showing sends exactly one meetings query, and it carries the handed symbol.
    ASSERT_EQ(program.sentCount(Statements::MajmaByCompany), 1);
    EXPECT_EQ(program.sent.last().value(QStringLiteral("namad")), QStringLiteral("فولاد"));
    // The company list is back where it was, unfiltered.
    EXPECT_EQ(program.dm().companyCTbl.RecNo(), 2);
    EXPECT_FALSE(program.dm().companyCTbl.Filtered());
}

TEST_F(Hub, MeetingsOnlyInThePastShowNoDot)
{
    showHub(QStringLiteral("كيميا"));
    EXPECT_FALSE(hub->Label17->isVisible());
}

TEST_F(Hub, UnknownSymbolLeavesTheBoxEmpty)
{
    showHub(QStringLiteral("نیست"));
    // An unknown symbol leaves nothing selected and clears namad_name.
    EXPECT_EQ(hub->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(program.main().namad_name, QString());
    EXPECT_FALSE(hub->Label17->isVisible());
}

TEST_F(Hub, SymbolListIsBuiltOnce)
{
    showHub(QStringLiteral("فولاد"));
    hub->hide();
    // The list is reopened with new rows, but the box keeps its first contents, so the new symbol
    // is not found.
    program.openCompanies(companies({{"جديد"}, {"فولاد"}}));
    showHub(QStringLiteral("جديد"));
    EXPECT_EQ(boxItems(), (QStringList{"آبان", "فولاد", "كيميا"}));
    EXPECT_EQ(hub->ComboBox1->currentIndex(), -1);
}

TEST_F(Hub, AtAGlanceNeedsACode)
{
    // آبان has a null TSE code and handOver copies none, so the at-a-glance spot is disabled.
    showHub(QStringLiteral("آبان")); // the opener copied no code
    EXPECT_FALSE(hub->Label2->isEnabled());

    // A disabled hot spot ignores clicks; the handler itself still opens the window.
    FakeWindow glance;
    registerHubWindow(HubWindow::AtAGlance, &glance);
    QTest::mouseClick(hub->Label2, Qt::LeftButton);
    EXPECT_EQ(glance.opened, 0);
    hub->Button200Click();
    EXPECT_EQ(glance.opened, 1);
    EXPECT_FALSE(glance.maximised);
}

TEST_F(Hub, PickingASymbolMakesItCurrent)
{
    showHub(QStringLiteral("آبان"));
    // Typed letters in their stored forms: keheh becomes kaf.
    QTest::sendKeyEvent(QTest::Click, hub->ComboBox1, Qt::Key_unknown, QString(QChar(0x06A9)), Qt::NoModifier);
    ASSERT_TRUE(hub->ComboBox1->view()->isVisible());
    QTest::keyClick(hub->ComboBox1->view(), Qt::Key_Return);

    EXPECT_EQ(hub->ComboBox1->currentText(), QStringLiteral("كيميا"));
    EXPECT_EQ(hub->Label5->text(), QStringLiteral("كيميا"));
    EXPECT_EQ(program.main().namad_name, QStringLiteral("كيميا"));
    EXPECT_EQ(program.main().namad_TSECode, QStringLiteral("111"));
    // The row's inscode " 555 " is copied trimmed.
    EXPECT_EQ(program.main().namad_InsCode, QStringLiteral("555"));
    EXPECT_EQ(program.main().namad_industry, QString()); // a null industry stays empty here
    // The season column is empty, so the line shows only the monthly report.
    EXPECT_EQ(hub->Label1->text(), QStringLiteral("آخرین گزارش عملکرد ماهانه: 1402/05/01"));
    EXPECT_TRUE(hub->Label2->isEnabled());
    EXPECT_FALSE(hub->Label17->isVisible());
    EXPECT_FALSE(program.dm().companyCTbl.Filtered());
}

TEST_F(Hub, EscAndTheCloseSpotEndTheHub)
{
    // The first pass closes with Escape, the second with the Label13 spot.
    for (int i = 0; i < 2; ++i) {
        showHub(QStringLiteral("فولاد"));
        ASSERT_TRUE(hub->isVisible());
        if (i == 0)
            QTest::keyClick(hub.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(hub->Label13, Qt::LeftButton);
        EXPECT_FALSE(hub->isVisible());
    }
}

// ---------------------------------------------------------------- checks

TEST_F(Hub, QuarterlyCheck)
{
    FakeWindow canslim;
    registerHubWindow(HubWindow::Canslim, &canslim);
    showHub(QStringLiteral("فولاد"));

    hub->Button5Click();
    // The text must match exactly, trailing spaces included.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("اطلاعات فصلی این شرکت در دسترس نمی باشد.        ")});
    EXPECT_EQ(program.messages.last().kind, qui::MessageKind::Error);
    EXPECT_EQ(canslim.opened, 0);
    // The check queried the season profits with the current symbol before refusing.
    const SentQuery q = program.sent.last();
    EXPECT_EQ(q.sql, Statements::SeasonProfitSince1396);
    EXPECT_EQ(q.value(QStringLiteral("namad")), QStringLiteral("فولاد"));

    program.setAnswer(program.dm().SeasonClientDataSet,
                      result({col("namad"), col("year"), col("period")}, {{"فولاد", "1402", "1"}}));
    program.messages.clear();
    // With a season row there is no message, and the window opens maximised.
    QTest::mouseClick(hub->Label6, Qt::LeftButton);
    EXPECT_TRUE(program.messages.isEmpty());
    EXPECT_EQ(canslim.opened, 1);
    EXPECT_TRUE(canslim.maximised);
}

TEST_F(Hub, SalesCheck)
{
    const QString refused = QStringLiteral(".اطلاعات این شرکت در دسترس نبوده و یا این شرکت تولیدی / خدماتی نیست و یا "
                                           "دارای آمار ماهانه تولید و فروش نمی باشد");
    FakeWindow forush;
    registerHubWindow(HubWindow::Forush, &forush);
    showHub(QStringLiteral("آبان"));
    program.main().namad_type.clear();
    program.sent.clear();

    // An empty namad_type is refused before any query is sent, as information rather than an
    // error.
    hub->Button8Click();  // no type: refused without asking the server
    EXPECT_EQ(messageTexts(), QStringList{refused});
    EXPECT_EQ(program.messages.last().kind, qui::MessageKind::Information);
    EXPECT_TRUE(program.sent.isEmpty());

    program.main().namad_type = QStringLiteral("1");
    // With a type, the sales check is sent; its empty answer brings the second message, and the
    // window stays closed.
    hub->Button8Click();  // a type but no sales row
    EXPECT_EQ(program.messages.size(), 2);
    EXPECT_EQ(program.sentCount(Statements::ForushCheck), 1);
    EXPECT_EQ(forush.opened, 0);

    program.setAnswer(program.dm().prdClientDataSet, result({col("namad")}, {{"آبان"}}));
    // A sales row lets the window open with no further message.
    hub->Button8Click();
    EXPECT_EQ(program.messages.size(), 2);
    EXPECT_EQ(forush.opened, 1);
    EXPECT_TRUE(forush.maximised);
}

TEST_F(Hub, IntrinsicValueCheck)
{
    FakeWindow nav;
    registerHubWindow(HubWindow::Nav, &nav);
    showHub(QStringLiteral("فولاد"));

    hub->Label16Click();
    EXPECT_EQ(program.messages.last().text, QStringLiteral("اطلاعات ارزش ذاتی این شرکت در دسترس نمی باشد.   "));
    EXPECT_EQ(program.messages.last().kind, qui::MessageKind::Error);
    EXPECT_EQ(program.sent.last().sql, Statements::TradesSince);
    // The trades query looks back one year: intDate is today() - 365.
    EXPECT_EQ(program.sent.last().value(QStringLiteral("intDate")), QString::number(today() - 365));

    program.setAnswer(program.dm().Trade2ClientDataSet,
                      result({col("namad"), col("intDate", FieldType::Integer), col("haghighi_net"), col("hoghughi_net")},
                             {{"فولاد", today() - 2, "5", "-5"}}));
    // A recent trade passes the first check, but an empty namad_nav still refuses, as information.
    program.main().namad_nav.clear();
    hub->Label16Click();
    EXPECT_EQ(program.messages.last().text, QStringLiteral("این شرکت دارای اطلاعات ارزش ذاتی نمی باشد.              "));
    EXPECT_EQ(program.messages.last().kind, qui::MessageKind::Information);
    EXPECT_EQ(nav.opened, 0);

    program.main().namad_nav = QStringLiteral("900");
    // With a nav value, the window opens maximised without a new message.
    hub->Label16Click();
    EXPECT_EQ(program.messages.size(), 2);
    EXPECT_EQ(nav.opened, 1);
    EXPECT_TRUE(nav.maximised);
}

TEST_F(Hub, TradingFlowPrecomputation)
{
    FakeWindow flows;
    auto *period = new QComboBox(&flows);
    period->setObjectName(QStringLiteral("ComboBox3"));
    period->addItems({"a", "b", "c", "d", "e"});
    // The flows window's period box starts at index 3, and its signals are counted.
    period->setCurrentIndex(3);
    int periodSignals = 0;
    QObject::connect(period, &QComboBox::currentIndexChanged, [&periodSignals] { ++periodSignals; });
    registerHubWindow(HubWindow::InsInd, &flows);
    showHub(QStringLiteral("فولاد"));

    InsIndValues().sum_haghighi_net = 7;
    program.setAnswer(program.dm().TradeClientDataSet,
                      result({col("max_last_price", FieldType::Integer), col("min_last_price", FieldType::Integer),
                              col("sum_haghighi_net", FieldType::Float)},
                             {{null(), null(), null()}}));
    // An all-null aggregate row is treated as no trades, and sum_haghighi_net keeps its earlier 7.
    QTest::mouseClick(hub->Label8, Qt::LeftButton);
    EXPECT_EQ(program.messages.last().text,
              QStringLiteral("اطلاعاتی از معاملات  این شرکت در بازه زمانی مورد نظر موجود نیست.   "));
    EXPECT_EQ(InsIndValues().sum_haghighi_net, 7);
    // The period moved to index 4 in both the values and the box without one signal, so the box
    // was set with signals held back.
    EXPECT_EQ(InsIndValues().periodIndex, 4);
    EXPECT_EQ(period->currentIndex(), 4);
    EXPECT_EQ(periodSignals, 0);
    EXPECT_EQ(flows.opened, 0);
    EXPECT_EQ(program.sent.last().sql, Statements::TradesFlowRange);
    EXPECT_EQ(program.sent.last().value(QStringLiteral("intDate")), QString::number(today() - 365));

    program.setAnswer(program.dm().TradeClientDataSet,
                      result({col("max_last_price", FieldType::Integer), col("min_last_price", FieldType::Integer),
                              col("sum_haghighi_net", FieldType::Float)},
                             {{qint64(6100), qint64(4200), 4.5e9}}));
    // Non-null aggregates are stored in InsIndValues before the window opens maximised.
    hub->Button15Click();
    EXPECT_EQ(InsIndValues().sum_haghighi_net, 4.5e9);
    EXPECT_EQ(InsIndValues().max_p, 6100);
    EXPECT_EQ(InsIndValues().min_p, 4200);
    EXPECT_EQ(flows.opened, 1);
    EXPECT_TRUE(flows.maximised);
}

TEST_F(Hub, RatioLoader)
{
    FakeWindow ratios;
    registerHubWindow(HubWindow::FinanceRatio, &ratios);
    showHub(QStringLiteral("فولاد"));
    // Old values show what a failed load clears: ratio is emptied, while ratio_date keeps "old".
    hub->ratio_date(1, 1, 1) = QStringLiteral("old");
    hub->ratio(1, 1, 1) = QStringLiteral("old");

    hub->Label10Click();
    EXPECT_EQ(program.messages.last().text,
              QStringLiteral("اطلاعات مربوط به نسبتهای مالی این شرکت موجود نمی باشد.                 "));
    // fName is filled by the click even when no ratios come back: CR at 1 and ROE at 15.
    EXPECT_EQ(hub->fName[1], QStringLiteral("CR"));
    EXPECT_EQ(hub->fName[15], QStringLiteral("ROE"));
    EXPECT_TRUE(hub->ratio.allEmpty());
    EXPECT_EQ(hub->ratio_date(1, 1, 1), QStringLiteral("old"));
    EXPECT_EQ(ratios.opened, 0);
    EXPECT_EQ(program.sent.last().sql, Statements::FinanceRatios);
    // The emp pair is sent empty.
    EXPECT_EQ(program.sent.last().value(QStringLiteral("emp")), QString());

    program.setAnswer(program.dm().financeClientDataSet,
                      result({col("NAMAD"), col("year"), col("period"), col("CR"), col("ROE")},
                             {{"فولاد", "1402", "2", "1.5", null()}, {"فولاد", "1402", "1", "1.4", "22"}}));
    QTest::mouseClick(hub->Label10, Qt::LeftButton);
    EXPECT_EQ(ratios.opened, 1);
    EXPECT_FALSE(ratios.maximised);
    // Index 1 comes from the first row's CR; a null ROE reads empty, and the second row's ROE
    // lands at index 2 of the last dimension.
    EXPECT_EQ(hub->ratio(1, 1, 1), QStringLiteral("1.5"));
    EXPECT_EQ(hub->ratio(15, 1, 1), QString());
    EXPECT_EQ(hub->ratio(15, 1, 2), QStringLiteral("22"));
    EXPECT_EQ(hub->ratio(2, 1, 1), QString()); // a column the rows lack
    // A date slot the two rows did not fill still reads "1401-2".
    EXPECT_EQ(hub->ratio_date(2, 4, 2), QStringLiteral("1401-2"));
}

TEST_F(Hub, MeetingsOfTheCompany)
{
    FakeWindow window;
    auto *list = new QComboBox(&window);
    list->setObjectName(QStringLiteral("ComboBox1"));
    list->addItems({QStringLiteral("    نمایش لیست کلیه مجامع"), QStringLiteral("    نمایش لیست مجامع آینده")});
    list->setVisible(false);
    auto *filterBar = new QWidget(&window);
    filterBar->setObjectName(QStringLiteral("Panel1"));
    bool barHidden = false;
    bool listShown = false;
    int rows = -1;
    // Runs while the meetings window is open: it records the filter bar's and list's state and the
    // row count, then sorts by namad, as a title click would.
    window.whileOpen = [&] {
        barHidden = filterBar->isHidden();
        listShown = !list->isHidden() && list->currentIndex() == 1;
        rows = program.dm().majmaClientDataSet.RecordCount();
        // The meetings window sorts by a title click.
        program.dm().majmaClientDataSet.SetIndexFieldNames(QStringLiteral("namad"));
    };
    registerHubWindow(HubWindow::Majma, &window);
    showHub(QStringLiteral("فولاد"));
    const int before = program.sentCount(Statements::MajmaByCompany);

    QTest::mouseClick(hub->Label12, Qt::LeftButton);
    EXPECT_EQ(window.opened, 1);
    EXPECT_TRUE(barHidden);
    EXPECT_TRUE(listShown);
    // Only فولاد's meeting is loaded, because the meetings answer filters on the sent namad.
    EXPECT_EQ(rows, 1);
    // The filter bar is shown again after the window closes.
    EXPECT_FALSE(filterBar->isHidden());
    // Loaded before the window and read again after it.
    EXPECT_EQ(program.sentCount(Statements::MajmaByCompany), before + 2);
    // Afterwards the meetings dataset is left filtered, with its sort cleared.
    EXPECT_TRUE(program.dm().majmaClientDataSet.Filtered());
    EXPECT_EQ(program.dm().majmaClientDataSet.IndexFieldNames(), QString());
}

TEST_F(Hub, WindowsThatAreNotBuiltDoNothing)
{
    showHub(QStringLiteral("فولاد"));
    program.sent.clear();
    // None of these spots has a registered window, so clicking them sends no query, shows no
    // message and keeps the hub open.
    for (qui::HotSpot *spot : {hub->Label3, hub->Label4, hub->Label9, hub->Label11, hub->Label12})
        QTest::mouseClick(spot, Qt::LeftButton);
    EXPECT_TRUE(program.sent.isEmpty());
    EXPECT_TRUE(program.messages.isEmpty());
    EXPECT_TRUE(hub->isVisible());
}

TEST_F(Hub, ChartKindChoosesChartViewerOrPriceChart)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("client.ini"));
    Settings::setFile(ini);
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("Web/MarketDataSite"), QStringLiteral("https://tse.example"));
        s.setValue(QStringLiteral("Web/DisclosureSite"), QStringLiteral("https://codal.example"));
    }
    Settings::setFile(ini);
    QList<QUrl> opened;
    // Web pages and the chart viewer are recorded instead of opened, and each hook reports
    // success.
    setWebPageOpener([&opened](const QUrl &u) {
        opened.append(u);
        return true;
    });
    QList<QStringList> viewers;
    ChartViewerStart::setStarter([&viewers](const QString &, const QStringList &args) {
        viewers.append(args);
        return true;
    });
    FakeWindow kind;
    FakeWindow chart;
    registerHubWindow(HubWindow::ChartKind, &kind);
    registerHubWindow(HubWindow::PriceChart, &chart);
    program.main().namad_InsCode = QStringLiteral("666");
    showHub(QStringLiteral("فولاد"));
    // Set again after showing, so the market-data link uses 666 whatever the show did.
    program.main().namad_InsCode = QStringLiteral("666");

    // The dialog's result picks the branch: web page, price chart, then a rejection that opens
    // neither.
    kind.result = TpropFrm::ChartKindWebPage;
    QTest::mouseClick(hub->Label3, Qt::LeftButton);
    kind.result = TpropFrm::ChartKindPriceChart;
    hub->Button4Click();
    kind.result = QDialog::Rejected;
    hub->Button4Click();
    QTest::mouseClick(hub->Label14, Qt::LeftButton);
    QTest::mouseClick(hub->Label15, Qt::LeftButton);

    // All three clicks opened the chart-kind dialog, but only one opened the price chart.
    EXPECT_EQ(kind.opened, 3);
    EXPECT_EQ(chart.opened, 1);
    // The candlestick choice starts the chart viewer (the dialog has no lists here).
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_EQ(viewers[0].first(), QStringLiteral("فولاد"));
    ASSERT_EQ(opened.size(), 2);
    // The market-data link ends with the instrument code as i; the disclosure link carries the
    // symbol percent-encoded in its second query item.
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://tse.example/Loader.aspx?ParTree=151311&i=666"));
    EXPECT_TRUE(opened[1].toString().startsWith(QStringLiteral("https://codal.example/ReportList.aspx?search&Symbol=")));
    EXPECT_EQ(QUrl::fromPercentEncoding(opened[1].query(QUrl::FullyEncoded).toUtf8()).section('&', 1, 1),
              QStringLiteral("Symbol=فولاد"));
    // Resets the starter and the settings file so later tests read neither.
    ChartViewerStart::setStarter({});
    Settings::setFile(QString());
}

} // namespace
