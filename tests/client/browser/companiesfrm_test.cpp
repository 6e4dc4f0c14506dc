// The company browser against the real server, on the offscreen platform.
#include "clienttestenv.h"
#include "headerink.h"

#include "client/company/companiesfrm.h"
#include "client/company/companiesgriddelegate.h"
#include "client/company/propfrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/screening/basketfile.h"
#include "client/screening/basketlist.h"
#include "client/screening/myquarvelfrm.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/hotspot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>
#include <utility>

// gtest finds this overload for QString arguments and prints them as quoted UTF-8 in failure
// messages, instead of as raw bytes.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The three companies AB, A and kKaf below are put in kIndustry. kEmptyIndustry gets none, so
// linking to it leaves the company grid empty.
const QString kIndustry = QStringLiteral("صنعت آزمون مرورگر");
const QString kEmptyIndustry = QStringLiteral("صنعت بی شرکت");
// Stored with the Arabic kaf and yeh, as the server stores symbols.
const QString kKaf = QStringLiteral("كاوهز");
// kYeh is inserted with a NULL industry. It therefore shows only while the industry link is off,
// and the choosing test checks that its industry stays empty.
const QString kYeh = QStringLiteral("نيروز");

// All tests share the one browser window and the server datasets. SetUp puts back the state that
// each test relies on.
class Browser : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // std::exchange returns the old flag and sets it, so only the first call inserts.
        // BrowserSearch inherits this function and gtest runs it again for that suite, where a
        // second insert would duplicate the rows.
        static bool inserted = false;
        if (std::exchange(inserted, true))
            return;
        ClientTestEnv &env = ClientTestEnv::instance();
        TestDatabase &db = env.database();
        db.exec(QStringLiteral("INSERT INTO industries (code, name, rate) VALUES ('901', '%1', '1'), ('902', '%2', '1')")
                    .arg(kIndustry, kEmptyIndustry));
        // Each industry is raw SQL text. After the replace below, "'x'" becomes the quoted
        // kIndustry, and "NULL" passes through unquoted to store a null.
        const struct
        {
            QString namad;
            const char *industry;
        } rows[] = {{QStringLiteral("AB"), "'x'"}, {QStringLiteral("A"), "'x'"}, {kKaf, "'x'"}, {kYeh, "NULL"}};
        // inscode is stored padded with spaces and shenavar empty. This lets the choosing test
        // check that they come out as "55" and "-".
        for (const auto &r : rows)
            db.exec(QStringLiteral("INSERT INTO companies (namad, name, industry, type, fa_url, inscode, shenavar)"
                                   " VALUES ('%1', 'نام %1', %2, 'tolidi', 'http://fa.example/%1', ' 55 ', '')")
                        .arg(r.namad, QString::fromLatin1(r.industry).replace(QLatin1String("x"), kIndustry)));
        // Runs after the inserts, so the client's company list can include the new rows.
        env.reloadCompanies();
    }

    void SetUp() override
    {
        ClientTestEnv &env = ClientTestEnv::instance();
        env.messages().clear();
        ASSERT_NE(companiesFrm, nullptr) << "the program creates the browser";
        folder = env.dataFolder();
        // Removing the saved basket file makes every test start with no watch list on disk.
        QFile::remove(Basket::iniPath(folder));
        // The list as the start-up restore leaves it without a file: empty,
        // and saved from then on.
        DmServer->myBasketVirTbl.EmptyDataSet();
        mainFrm->restoreWatchList();
        // Each test begins as the first show of a run.
        DmServer->industryCTbl.Close();
        companiesFrm->Edit1->clear();
        // Checked here so that the first-show test can see the show itself unchecking it.
        companiesFrm->CheckBox1->setChecked(true);
    }

    void TearDown() override
    {
        // Closes any window a test left open, so its filters and links do not carry into the next
        // test.
        if (companiesFrm->isVisible())
            companiesFrm->close();
    }

    // companyCTbl is the dataset behind the company grid. Its record order and count follow the
    // search filter and the industry link.
    static qdata::DataSet &companies() { return DmServer->companyCTbl; }
    static MessageRecorder &messages() { return ClientTestEnv::instance().messages(); }

    static void show()
    {
        companiesFrm->show();
        // Lets the show handler and queued work run before the caller asserts.
        QCoreApplication::processEvents();
    }
    static QStringList listed()
    {
        // Reads the namad of every record, in the dataset's current index order and under its
        // current filter.
        QStringList out;
        const int f = companies().FieldIndex(QStringLiteral("namad"));
        for (int r = 0; r < companies().RecordCount(); ++r)
            out << companies().ValueAt(r, f).toString();
        return out;
    }
    static void type(QWidget *w, const QString &text)
    {
        // Sends one synchronous KeyPress per character, carrying Key_unknown and the character as
        // text. The edit's own key handling, including any letter mapping, therefore sees it as
        // typing. No KeyRelease is sent.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
    static void selectIndustry(const QString &name)
    {
        // An ASSERT in a void helper ends only the helper, not the calling test. With the link on,
        // the companies follow this current industry.
        ASSERT_TRUE(DmServer->industryCTbl.Locate(QStringLiteral("name"), name));
    }
    static void goTo(const QString &namad) { ASSERT_TRUE(companies().Locate(QStringLiteral("namad"), namad)); }

    QString folder;
};

TEST_F(Browser, FirstShowHidesTheIndustriesAndListsAllCompaniesBySymbol)
{
    // The first show unchecks the link, hides the industry panel, opens the industries, sorts
    // companies by namad with no master link, and lists every company, kYeh included.
    show();
    EXPECT_FALSE(companiesFrm->CheckBox1->isChecked());
    EXPECT_FALSE(companiesFrm->Panel5->isVisible());
    EXPECT_TRUE(DmServer->industryCTbl.Active());
    EXPECT_EQ(companies().IndexFieldNames(), QStringLiteral("namad"));
    EXPECT_TRUE(companies().MasterFields().isEmpty());
    EXPECT_TRUE(listed().contains(kKaf));
    EXPECT_TRUE(listed().contains(kYeh));
    EXPECT_EQ(companiesFrm->companiesModel()->rowCount(), companies().RecordCount());
    EXPECT_EQ(companiesFrm->DBGrid2->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("نماد"));
}

struct SearchCase
{
    // typed is the UTF-8 text fed as key presses. shown is the edit's expected text after mapping,
    // and found is the expected namad list in dataset order.
    const char *name;
    const char *typed;
    QString shown;
    QStringList found;
};

class BrowserSearch : public Browser, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(BrowserSearch, MapsTheLettersAndKeepsTheSymbolsHoldingTheText)
{
    show();
    type(companiesFrm->Edit1, QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(companiesFrm->Edit1->text(), GetParam().shown);
    // The cursor must stay at the end with nothing selected, so the mapping does not disturb
    // further typing.
    EXPECT_EQ(companiesFrm->Edit1->cursorPosition(), GetParam().shown.size());
    EXPECT_FALSE(companiesFrm->Edit1->hasSelectedText());
    EXPECT_EQ(listed(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserSearch,
    ::testing::Values(SearchCase{"PersianKeheh", "کاوهز", kKaf, {kKaf}},
                      SearchCase{"PersianYeh", "یروز", QStringLiteral("يروز"), {kYeh}},
                      SearchCase{"SubstringCaseSensitive", "B", QStringLiteral("B"), {QStringLiteral("AB")}},
                      SearchCase{"NoSymbolHoldsIt", "QQQ", QStringLiteral("QQQ"), {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Browser, WithoutAMatchEnterAndDoubleClickDoNothing)
{
    // With no matching row, neither Return in the edit, a double click on the empty grid, nor
    // Label3 closes the window or changes the chosen symbol. Label2 only reports that nothing is
    // selected and adds nothing.
    show();
    const QString before = mainFrm->namad_name;
    type(companiesFrm->Edit1, QStringLiteral("QQQ"));
    ASSERT_EQ(companiesFrm->companiesModel()->rowCount(), 0);
    QTest::keyClick(companiesFrm->Edit1, Qt::Key_Return);
    EXPECT_TRUE(companiesFrm->isVisible());
    QTest::mouseDClick(companiesFrm->DBGrid2->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    click(companiesFrm->Label3);
    EXPECT_TRUE(companiesFrm->isVisible());
    EXPECT_EQ(mainFrm->namad_name, before);
    click(companiesFrm->Label2);
    // Compared exactly, trailing spaces included.
    EXPECT_EQ(messages().last().text, QStringLiteral("هنوز نمادی برای افزودن به Tessavar من انتخاب نشده است.     "));
    EXPECT_TRUE(Basket::symbols(DmServer->myBasketVirTbl).isEmpty());
}

TEST_F(Browser, TheIndustryLinkShowsTheSelectedIndustrysCompanies)
{
    show();
    // Ticking the link restricts companies to the current industry. For kIndustry that is exactly
    // A, AB and kKaf, without the null-industry kYeh.
    click(companiesFrm->CheckBox1);
    ASSERT_TRUE(companiesFrm->CheckBox1->isChecked());
    EXPECT_TRUE(companiesFrm->Panel5->isVisible());
    selectIndustry(kIndustry);
    QStringList got = listed();
    // Both lists are sorted because the linked order is not what this test checks.
    got.sort();
    QStringList want{QStringLiteral("A"), QStringLiteral("AB"), kKaf};
    want.sort();
    EXPECT_EQ(got, want);

    // An industry without companies: an empty grid, and choosing does nothing.
    selectIndustry(kEmptyIndustry);
    EXPECT_EQ(companiesFrm->companiesModel()->rowCount(), 0);
    click(companiesFrm->Label3);
    EXPECT_TRUE(companiesFrm->isVisible());

    // Unticking removes the link and hides the panel, so kYeh, which has no industry, is listed
    // again.
    click(companiesFrm->CheckBox1);
    EXPECT_FALSE(companiesFrm->Panel5->isVisible());
    EXPECT_TRUE(listed().contains(kYeh));
}

TEST_F(Browser, TheRowIndicatorsMarkTheCurrentRowAndCountNothing)
{
    show();
    click(companiesFrm->CheckBox1); // the industries panel shows
    ASSERT_TRUE(companiesFrm->Panel5->isVisible());
    const struct
    {
        QTableView *grid;
        std::function<void()> fill;
    } grids[] = {{companiesFrm->DBGrid1, [] {}},
                 {companiesFrm->DBGrid2, [] { selectIndustry(kIndustry); }}}; // three companies
    // Each grid needs at least two rows. The industry grid has them already, while the company
    // grid gets three by selecting kIndustry.
    for (const auto &[grid, fill] : grids) {
        SCOPED_TRACE(grid->objectName().toStdString());
        fill();
        ASSERT_TRUE(grid->verticalHeader()->isVisible());
        ASSERT_GE(grid->model()->rowCount(), 2);
        for (int current : {0, 1}) {
            SCOPED_TRACE(current);
            // 2 % columnCount clicks column 2 when there are three or more columns, and otherwise
            // a valid lower one; with two columns it is column 0.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(current, 2 % grid->model()->columnCount())).center());
            ASSERT_EQ(grid->currentIndex().row(), current);
            const QList<int> ink = headerInkByRow(grid->verticalHeader());
            ASSERT_GE(ink.size(), 2);
            for (int row = 0; row < ink.size(); ++row) {
                // The header section of the current row must carry more than three units of ink,
                // and every other section none, so the header shows a current-row mark and no row
                // numbers.
                if (row == current)
                    EXPECT_GT(ink[row], 3) << "no mark on row " << row;
                else
                    EXPECT_EQ(ink[row], 0) << "row " << row << " carries something";
            }
        }
    }
}

TEST_F(Browser, TheWatchListMarkIsExactOnTheWholeSymbol)
{
    DmServer->myBasketVirTbl.Close();
    Basket::loadSymbols(DmServer->myBasketVirTbl, {QStringLiteral("AB")});
    show();
    // namads wraps the symbols in commas. A membership check for ",A," therefore does not match
    // inside ",AB,", which is why A stays unmarked below.
    EXPECT_EQ(myQuarvelFrm->namads, QStringLiteral(",AB,"));
    QAbstractItemModel *m = companiesFrm->DBGrid2->model();
    // Finds the row by its namad in column 2 and returns the delegate's mark for column 1 of that
    // row. "<missing>" keeps an absent row distinct from an empty mark.
    auto markOf = [&](const QString &namad) {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 2).data().toString() == namad)
                return companiesFrm->companiesDelegate()->markText(m->index(r, 1));
        return QStringLiteral("<missing>");
    };
    EXPECT_EQ(markOf(QStringLiteral("AB")), QStringLiteral("!"));
    EXPECT_EQ(markOf(QStringLiteral("A")), QString());
    EXPECT_EQ(markOf(kKaf), QString());
    // The first column numbers the rows shown.
    EXPECT_EQ(companiesFrm->companiesDelegate()->markText(m->index(0, 0)), QStringLiteral("1"));
}

TEST_F(Browser, AddingTwiceGivesTheDuplicateMessage)
{
    show();
    // Adding kKaf reports success, writes it to the basket file, copies the company's fa_url into
    // the basket row and updates namads.
    goTo(kKaf);
    click(companiesFrm->Label2);
    EXPECT_EQ(messages().last().text, QStringLiteral("نماد ") + kKaf + QStringLiteral(" به Tessavar من افزوده شد.   "));
    QStringList stored;
    ASSERT_TRUE(Basket::readIni(folder, &stored).ok);
    EXPECT_EQ(stored, QStringList{kKaf});
    EXPECT_EQ(DmServer->myBasketVirTbl.FieldByName("url")->AsString(), QStringLiteral("http://fa.example/") + kKaf);
    EXPECT_TRUE(Basket::isMember(myQuarvelFrm->namads, kKaf));

    // A second add of the same symbol gives the duplicate message and leaves one entry. After a
    // close and a new show it is still refused, so the check does not depend on the window's own
    // state.
    click(companiesFrm->Label2);
    EXPECT_EQ(messages().last().text, QStringLiteral("نماد انتخاب شده تکراری می باشد.     "));
    EXPECT_EQ(Basket::symbols(DmServer->myBasketVirTbl), QStringList{kKaf});

    // Also in a later show.
    companiesFrm->close();
    show();
    goTo(kKaf);
    click(companiesFrm->Label2);
    EXPECT_EQ(messages().last().text, QStringLiteral("نماد انتخاب شده تکراری می باشد.     "));
}

TEST_F(Browser, TitleClicksSortAllButTheFirstTwoColumns)
{
    show();
    const QString order = companies().IndexFieldNames();
    const QStringList before = listed();
    // Emitting sectionClicked directly drives the title-click handler. Columns 0 and 1 must leave
    // both the order and the rows untouched.
    companiesFrm->DBGrid2->horizontalHeader()->sectionClicked(0);
    companiesFrm->DBGrid2->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(companies().IndexFieldNames(), order);
    EXPECT_EQ(listed(), before);

    companiesFrm->DBGrid2->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(companies().IndexFieldNames(), QStringLiteral("name"));
    click(companiesFrm->CheckBox1);
    companiesFrm->DBGrid2->horizontalHeader()->sectionClicked(3);
    // With the industry link on, the chosen field follows industry, so the records stay grouped
    // under their master.
    EXPECT_EQ(companies().IndexFieldNames(), QStringLiteral("industry;name"));
    companiesFrm->DBGrid1->horizontalHeader()->sectionClicked(0);
    // Column 0 of the industry grid sorts the industries by code.
    EXPECT_EQ(DmServer->industryCTbl.IndexFieldNames(), QStringLiteral("code"));
}

TEST_F(Browser, ClosingLeavesTheCompanyListWhole)
{
    show();
    const int all = companies().RecordCount();
    click(companiesFrm->CheckBox1);
    selectIndustry(kIndustry);
    type(companiesFrm->Edit1, QStringLiteral("A"));
    // Confirms that the link and the search narrowed the list, so the count check after Escape
    // means something.
    ASSERT_LT(companies().RecordCount(), all);
    // Escape in the edit closes the browser. Closing must drop the filter and the master link and
    // give back every record.
    QTest::keyClick(companiesFrm->Edit1, Qt::Key_Escape);
    EXPECT_FALSE(companiesFrm->isVisible());
    EXPECT_FALSE(companies().Filtered());
    EXPECT_TRUE(companies().MasterFields().isEmpty());
    EXPECT_EQ(companies().RecordCount(), all);
}

TEST_F(Browser, ChoosingCopiesTheRowAndClosesWithOk)
{
    show();
    type(companiesFrm->Edit1, QStringLiteral("یروز"));
    ASSERT_EQ(listed(), QStringList{kYeh});
    // Return on the grid is the choice. The dialog ends Accepted and copies the row into the main
    // form's fields and the hub's Label5.
    QTest::keyClick(companiesFrm->DBGrid2, Qt::Key_Return);
    EXPECT_FALSE(companiesFrm->isVisible());
    EXPECT_EQ(companiesFrm->result(), QDialog::Accepted);
    EXPECT_EQ(mainFrm->namad_name, kYeh);
    EXPECT_EQ(propFrm->Label5->text(), kYeh);
    EXPECT_EQ(mainFrm->namad_industry, QString()) << "a null industry stays empty from the browser";
    EXPECT_EQ(mainFrm->namad_shenavar, QStringLiteral("-"));
    // The padded inscode arrives trimmed, and the empty shenavar arrives as "-".
    EXPECT_EQ(mainFrm->namad_InsCode, QStringLiteral("55"));
}

// Drives the modal windows of the loop as they come up.
class ModalScript : public QObject
{
public:
    // Every 20 ms the timer looks at the active modal widget and calls step for a widget it has
    // not just handled. m_last records it only when step returns true, so a false return retries
    // on the next tick. The same window twice in a row without another modal between them is
    // therefore handled only once. The timer runs inside each nested exec loop, so blocked calls
    // can be driven.
    explicit ModalScript(std::function<bool(QWidget *)> step) : m_step(std::move(step))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (w && w != m_last && m_step(w))
                m_last = w;
        });
        m_timer.start(20);
    }
private:
    std::function<bool(QWidget *)> m_step;
    QTimer m_timer;
    QWidget *m_last = nullptr;
};

// Records the browser's `needOpenTables` as each show of the browser begins,
// before the show handler reads and clears it.
class ShowWatcher : public QObject
{
public:
    // The destructor removes the filter, so the window must outlive the watcher.
    explicit ShowWatcher(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    ~ShowWatcher() override { m_window->removeEventFilter(this); }
    QList<bool> seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Event filters get the Show event before the widget's own show handler, so this sees the
        // flag before the handler reads and clears it. Returning false lets the show go on.
        if (watched == m_window && event->type() == QEvent::Show)
            seen << companiesFrm->needOpenTables;
        return false;
    }

private:
    QWidget *m_window;
};

// Label7Click runs the loop. The browser opens modally; choosing kKaf opens the hub; closing the
// hub reopens the browser with its search; Escape ends the loop without a choice.
TEST_F(Browser, TheLoopShowsTheHubAndTheBrowserAgainUntilClosedWithoutAChoice)
{
    int browserShows = 0;
    int hubShows = 0;
    QString keptSearch;
    ModalScript script([&](QWidget *w) {
        if (w == companiesFrm) {
            ++browserShows;
            if (browserShows == 1) {
                type(companiesFrm->Edit1, QStringLiteral("کاوهز"));
                // Makes kKaf the current record, so Return chooses it.
                goTo(kKaf);
                QTest::keyClick(companiesFrm->Edit1, Qt::Key_Return);
            } else {
                keptSearch = companiesFrm->Edit1->text();
                QTest::keyClick(companiesFrm->Edit1, Qt::Key_Escape);
            }
            return true;
        }
        if (w == propFrm) {
            ++hubShows;
            EXPECT_EQ(mainFrm->namad_name, kKaf);
            // Whatever the hub left in the flag, the loop decides it after the hub.
            companiesFrm->needOpenTables = true;
            propFrm->close();
            return true;
        }
        // Any other modal window is closed, so that nothing the hub opens stalls the loop.
        w->close(); // whatever else the hub opened
        return true;
    });
    ShowWatcher watcher(companiesFrm);
    // True before the call, so the first show loads the lists.
    companiesFrm->needOpenTables = true;
    mainFrm->Label7Click();
    EXPECT_EQ(browserShows, 2);
    EXPECT_EQ(hubShows, 1);
    EXPECT_EQ(keptSearch, kKaf) << "the browser comes back with its search";
    // The first show loads the lists; the one after the hub keeps them.
    EXPECT_EQ(watcher.seen, (QList<bool>{true, false}));
    EXPECT_TRUE(companiesFrm->needOpenTables) << "closing without a choice asks for a reload next time";
    EXPECT_FALSE(companies().Filtered());
}

} // namespace
