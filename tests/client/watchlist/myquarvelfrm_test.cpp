// The watch-list window against the real server, on the offscreen platform.
#include "clienttestenv.h"
#include "headerink.h"

#include "client/company/propfrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/screening/basketfile.h"
#include "client/screening/basketgriddelegate.h"
#include "client/screening/basketlist.h"
#include "client/screening/myquarvelfrm.h"
#include "client/screening/quarvelfrm.h"
#include "common/errors.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/gridcolumns.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/indicatorheader.h"

#include "baskettestutil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

using namespace baskettest;

namespace {

// The value the lookups put in a mark column when its condition holds. The lookup test compares
// cells against it.
const QString kMet(QChar(0x00A0));

// Symbols of this test, in the company list and in the screening table.
const QStringList kOwnSymbols = {QStringLiteral("وآزما"), QStringLiteral("وبرگا"), QStringLiteral("وچینا")};

// Every test starts from an emptied basket table with no list files in the data folder. It drives
// the real window with clicks and keys, then checks the table (shown), the ini file (stored) and
// the recorded messages.
class WatchListWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Once per program: every suite derived from this one runs it again.
        static bool inserted = false;
        // std::exchange returns the old flag and sets it. The inserts therefore run once, even
        // though WatchListMove runs this setup again as a derived suite.
        if (std::exchange(inserted, true))
            return;
        ClientTestEnv &env = ClientTestEnv::instance();
        TestDatabase &db = env.database();
        for (int i = 0; i < kOwnSymbols.size(); ++i) {
            const QString s = kOwnSymbols[i];
            // Symbol i gets an inscode with spaces around "77i", so symbol 1 has " 771 ". The hub
            // test expects "771", the trimmed value. industry is NULL so that test can check that
            // a null industry stays empty.
            db.exec(QStringLiteral("INSERT INTO companies (namad, name, industry, type, eng_url, inscode, market2, shenavar)"
                                   " VALUES ('%1', 'شرکت %1', NULL, 'tolidi', 'http://market.example/%2', ' 77%2 ', 'بورس', '')")
                        .arg(s)
                        .arg(i));
            // TTM_Plus is '1' only for the first symbol (i == 0), while TTM_tick is '1' for all
            // three. This is why row 0 shows both TTM marks and row 1 lacks the best-performance
            // mark.
            db.exec(QStringLiteral("INSERT INTO tessavar (namad, market, industry, TTM_tick, TTM_Plus, tadil_tick, tadil_diff,"
                                   " type_tolidi, type_khadamati) VALUES ('%1', 'بورس', 'آزمون', '1', '%2', '1', 55, '1', '0')")
                        .arg(s)
                        .arg(i == 0 ? 1 : 0));
        }
        // Reloaded so the client's company list includes the rows just inserted.
        env.reloadCompanies();
    }

    // Clears the recorded messages and removes both list files, so a test sees no list unless it
    // writes one. exportFileChooser is reset because the export test sets a lambda that captures a
    // path local to that test.
    void SetUp() override
    {
        ClientTestEnv &env = ClientTestEnv::instance();
        env.messages().clear();
        // The window is created by the program, not by the fixture. A missing window stops the
        // test before anything uses it.
        ASSERT_NE(myQuarvelFrm, nullptr) << "the program creates the watch-list window";
        folder = env.dataFolder();
        QFile::remove(Basket::iniPath(folder));
        QFile::remove(Basket::qvlPath(folder));
        basket().EmptyDataSet();
        myQuarvelFrm->exportFileChooser = nullptr;
    }

    void TearDown() override
    {
        // Closing here also covers windows left open by a failed assertion. Closing the watch list
        // also runs the save on close that the sort test relies on.
        if (myQuarvelFrm->isVisible())
            myQuarvelFrm->close();
        if (QuarvelFrm && QuarvelFrm->isVisible())
            QuarvelFrm->close();
    }

    // The watch list's rows live in the server data module's virtual table, so tests read and
    // reset that table directly.
    static qdata::DataSet &basket() { return DmServer->myBasketVirTbl; }
    static MessageRecorder &messages() { return ClientTestEnv::instance().messages(); }

    // A start of the program with this list file: the restore of the main
    // window's show handler.
    void startWith(const char *namads)
    {
        // Writes an ini with section myBasket, key namads and CRLF line ends. For example,
        // startWith("A;B;") writes namads=A;B; and the restore yields rows A and B.
        writeFile(QDir(folder).filePath(QStringLiteral("Basket.ini")),
                  QByteArray("[myBasket]\r\nnamads=") + QByteArray(namads) + "\r\n");
        restart();
    }
    void restart()
    {
        // Empties and closes the table first, so the restore builds it from the files alone, as at
        // a program start.
        basket().EmptyDataSet();
        basket().Close();
        mainFrm->restoreWatchList();
    }
    void showList()
    {
        myQuarvelFrm->show();
        // Lets show-time work run before the test inspects the grid.
        QCoreApplication::processEvents();
    }
    // shown is the table's current order. stored is what the ini file holds; the two differ until
    // something saves.
    QStringList shown() const { return Basket::symbols(basket()); }
    QStringList stored() const
    {
        QStringList s;
        // A failed read counts as a test failure, and the caller then compares whatever s holds.
        EXPECT_TRUE(Basket::readIni(folder, &s).ok);
        return s;
    }
    QString currentSymbol() const { return basket().FieldByName("namad")->AsString(); }
    // Selects whole rows through the selection model without a click, so the current record does
    // not move. clickRow, by contrast, also makes the row current.
    void selectRows(std::initializer_list<int> rows)
    {
        QTableView *grid = myQuarvelFrm->DBGrid1;
        grid->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 1),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void clickRow(int row)
    {
        QTableView *grid = myQuarvelFrm->DBGrid1;
        // The click lands at the centre of the symbol cell, which is laid out only once the list
        // is shown.
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Types text as key presses (QTest's key clicks know only Latin keys).
    static void type(QWidget *w, const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
    }

    QString folder;
};

TEST_F(WatchListWindow, CollectFromScreeningReorderAndFindAgainAfterARestart)
{
    // Starts from an empty list, so the three additions make up the whole list.
    startWith("");
    // The screening window is created once and kept, so later tests reuse it.
    if (!QuarvelFrm)
        QuarvelFrm = new TQuarvelFrm(mainFrm);
    TQuarvelFrm &screening = *QuarvelFrm;
    screening.show();
    QCoreApplication::processEvents();
    // No criteria: every screened company is listed.
    screening.CheckBox1->setChecked(false);
    screening.CheckBox3->setChecked(false);
    screening.CheckBox5->setChecked(false);
    click(screening.Label14);
    QTableView *grid = screening.DBGrid1;
    qdata::DataSet &tessavar = DmServer->TessavarClientDataSet;
    grid->clearSelection();
    int selected = 0;
    // Finds the test's symbols by value in the screening data set and selects the grid row with
    // the same index, taking grid row r to show record r.
    for (int r = 0; r < tessavar.RecordCount(); ++r)
        if (kOwnSymbols.contains(tessavar.ValueAt(r, tessavar.FieldIndex("namad")).toString())) {
            grid->selectionModel()->select(grid->model()->index(r, 2),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            ++selected;
        }
    // Exactly three shows that the one-time inserts reached the screening table. The rest of the
    // test depends on them.
    ASSERT_EQ(selected, 3) << "the test's symbols are in the screening table";
    // The show's second screening falls due while the addition's wait box is
    // up: it replaces the rows, and the selected ones are still those added.
    screening.Timer1->start(0);
    // A zero-interval Timer1 fires inside the event loop of the addition's wait box. After the
    // click it is no longer active, yet the three selected symbols are still the ones added.
    click(screening.Label16);
    EXPECT_FALSE(screening.Timer1->isActive()) << "the second screening ran";
    // One message lists the added symbols, each after a CRLF.
    ASSERT_EQ(messages().count(), 1);
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("نماد (های) انتخاب شده زیر به Tessavar من افزوده شد:")));
    for (const QString &s : kOwnSymbols)
        EXPECT_TRUE(messages().last().text.contains(QStringLiteral("\r\n") + s));
    ASSERT_EQ(shown().size(), 3);
    EXPECT_EQ(stored(), shown()) << "each addition is saved";
    // namads holds the list with a comma before and after each symbol. For example, A, B, C gives
    // ",A,B,C,", and an empty list is the lone "," that the delete-all test checks.
    EXPECT_EQ(myQuarvelFrm->namads, QStringLiteral(",") + shown().join(QLatin1Char(',')) + QStringLiteral(","));
    const QStringList added = shown();

    // Adding them again reports them all as duplicates.
    for (int r = 0; r < tessavar.RecordCount(); ++r)
        if (kOwnSymbols.contains(tessavar.ValueAt(r, tessavar.FieldIndex("namad")).toString()))
            grid->selectionModel()->select(grid->model()->index(r, 2),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Adding the same three again names them as duplicates and leaves the list and its order
    // unchanged.
    click(screening.Label16);
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("نماد (های) انتخاب شده زیر تکراری می باشد:")));
    EXPECT_EQ(shown(), added);
    screening.close();

    // Reorder in the watch list: the last row to the top.
    showList();
    EXPECT_EQ(myQuarvelFrm->DBGrid1->model()->rowCount(), 3);
    // Row 2 becomes current, and two up moves carry it past rows 1 and 0: [a,b,c] becomes [a,c,b],
    // then [c,a,b].
    clickRow(2);
    click(myQuarvelFrm->Label8);
    click(myQuarvelFrm->Label8);
    const QStringList reordered = {added[2], added[0], added[1]};
    EXPECT_EQ(shown(), reordered);
    // The moved symbol stays the current record after each move.
    EXPECT_EQ(currentSymbol(), added[2]);
    myQuarvelFrm->close();

    // The restart reads only the file, so an unchanged order proves the moves were saved.
    restart();
    EXPECT_EQ(shown(), reordered);
    showList();
    // After the restore and show, the grid's first row displays the moved symbol.
    EXPECT_EQ(myQuarvelFrm->DBGrid1->model()->index(0, 1).data().toString(), added[2]);
}

TEST_F(WatchListWindow, ShowsNamesAndMarksThroughTheLookups)
{
    // Three known symbols followed by one that no table has. Row 3 therefore checks what the
    // lookups give for an unknown symbol.
    startWith(qPrintable(kOwnSymbols.join(QLatin1Char(';')) + QStringLiteral(";ناموجود;")));
    showList();
    QAbstractItemModel *m = myQuarvelFrm->DBGrid1->model();
    // Raw values are compared, so a missing lookup can be checked with isNull rather than through
    // display text.
    auto raw = [m](int row, int col) { return m->index(row, col).data(qdata::DataSetModel::RawValueRole); };
    EXPECT_EQ(raw(0, 2).toString(), QStringLiteral("شرکت ") + kOwnSymbols[0]);
    // Columns 6 and 7 are the two TTM marks. The first symbol has TTM_tick and TTM_Plus set, so
    // both are met; the second has TTM_Plus '0', so column 7 is empty.
    EXPECT_EQ(raw(0, 6).toString(), kMet) << "TTM growth met";
    EXPECT_EQ(raw(0, 7).toString(), kMet) << "best TTM performance met";
    EXPECT_EQ(raw(1, 7).toString(), QString()) << "best TTM performance not met";
    for (int col : {2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
        EXPECT_TRUE(raw(3, col).isNull()) << "column " << col << " of a symbol no list has";
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("نماد"));
    // Columns 3 and 4 are the ones the grid layout test lists as hidden.
    EXPECT_TRUE(myQuarvelFrm->DBGrid1->isColumnHidden(3));
    EXPECT_TRUE(myQuarvelFrm->DBGrid1->isColumnHidden(4));
    EXPECT_FALSE(myQuarvelFrm->DBGrid1->isColumnHidden(16));
}

// One move case: the ini list, the 0-based clicked row, the direction, the expected list written
// with spaces, and the expected current record.
struct MoveCase
{
    const char *name;
    const char *list;
    int row;
    bool up;
    const char *result;
    // 1-based because RecNo counts records from 1, while row is 0-based like the grid.
    int currentRow;   // 1-based
};

// Derives from the fixture, so each case gets the same SetUp, TearDown and one-time data inserts.
class WatchListMove : public WatchListWindow, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(WatchListMove, MovesOneRowAndSavesAtOnce)
{
    const MoveCase &c = GetParam();
    startWith(c.list);
    showList();
    clickRow(c.row);
    // Label8 moves the current row up and Label6 moves it down.
    click(c.up ? myQuarvelFrm->Label8 : myQuarvelFrm->Label6);
    EXPECT_EQ(shown(), list(c.result));
    // For example, in ThirdOfFiveUp row 2 (C) moves above B and becomes record 2. Moving the first
    // row up or the last row down changes nothing, and that row stays current.
    EXPECT_EQ(basket().RecNo(), c.currentRow);
    EXPECT_EQ(stored(), list(c.result)) << "a move reaches the file at once";
    // A move shows no message, even when it cannot go further.
    EXPECT_EQ(messages().count(), 0);
}

// The lambda names each instance by its case, so a failure reads as, for example,
// Cases/WatchListMove.MovesOneRowAndSavesAtOnce/SecondDown.
INSTANTIATE_TEST_SUITE_P(Cases, WatchListMove,
                         ::testing::Values(MoveCase{"ThirdOfFiveUp", "A;B;C;D;E;", 2, true, "A C B D E", 2},
                                           MoveCase{"SecondDown", "A;B;C;", 1, false, "A C B", 3},
                                           MoveCase{"FirstUp", "A;B;C;", 0, true, "A B C", 1},
                                           MoveCase{"LastDown", "A;B;C;", 2, false, "A B C", 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(WatchListWindow, MovingTwoSelectedRowsOnlyWarns)
{
    startWith("A;B;C;");
    showList();
    selectRows({0, 1});
    // With two rows selected, a move does nothing but warn, so the list keeps A B C.
    click(myQuarvelFrm->Label6);
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("   لطفا یک نماد انتخاب بفرمایید."));
    EXPECT_EQ(messages().last().kind, qui::MessageKind::Warning);
    EXPECT_EQ(shown(), list("A B C"));
}

TEST_F(WatchListWindow, DeleteSelectedAfterYesThenMovesExchangeOnlyTwoRows)
{
    startWith("A;B;C;D;");
    showList();
    selectRows({1, 3});
    // queueYesNo answers the next question. The recorded message is the question itself, which the
    // next check reads.
    messages().queueYesNo(true);
    // The Delete key on the grid removes rows 1 and 3 (B and D), leaving A C in the table, in
    // namads and in the file.
    QTest::keyClick(myQuarvelFrm->DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(messages().last().text, QStringLiteral("آیا نماد(های) انتخاب شده از Tessavar من حذف شود؟   "));
    EXPECT_EQ(shown(), list("A C"));
    EXPECT_EQ(myQuarvelFrm->namads, QStringLiteral(",A,C,"));
    EXPECT_EQ(stored(), list("A C"));
    // The selection is cleared after the delete, so the following move acts on the current row
    // alone.
    EXPECT_TRUE(myQuarvelFrm->DBGrid1->selectionModel()->selectedRows().isEmpty());
    clickRow(1);
    click(myQuarvelFrm->Label8);
    // With two rows left, an up move from row 1 exchanges only C and A.
    EXPECT_EQ(shown(), list("C A"));
}

TEST_F(WatchListWindow, DeleteAnsweredNoChangesNothing)
{
    startWith("A;B;");
    showList();
    selectRows({0});
    messages().queueYesNo(false);
    // Label10 deletes the selection; answering no leaves row A and the list as they were.
    click(myQuarvelFrm->Label10);
    EXPECT_EQ(shown(), list("A B"));
}

TEST_F(WatchListWindow, DeleteWithoutASelectionSaysSo)
{
    startWith("A;B;");
    showList();
    myQuarvelFrm->DBGrid1->clearSelection();
    // The Delete key acts also while the search box has the focus.
    QTest::keyClick(myQuarvelFrm->Edit1, Qt::Key_Delete);
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("نمادی برای حذف شدن انتخاب نشده است."));
    EXPECT_EQ(shown(), list("A B"));
}

TEST_F(WatchListWindow, DeleteAllOnlyOnAnExplicitYes)
{
    startWith("A;B;");
    showList();
    messages().queueYesNo(false);
    // Label12 asks before emptying the list; a no changes neither the table nor the file.
    click(myQuarvelFrm->Label12);
    EXPECT_EQ(messages().last().text, QStringLiteral("تمامی نمادهای Tessavar من حذف خواهد شد. آیا ادامه می دهید؟   "));
    EXPECT_EQ(shown(), list("A B"));
    EXPECT_EQ(stored(), list("A B"));

    messages().queueYesNo(true);
    // After a yes the table is empty and namads is the lone comma. The file still exists and holds
    // an empty list, so a restart restores nothing.
    click(myQuarvelFrm->Label12);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(myQuarvelFrm->namads, QStringLiteral(","));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(QFile::exists(Basket::iniPath(folder)));

    // On an empty list nothing is asked.
    messages().clear();
    // With no rows, the button asks nothing and records no message.
    click(myQuarvelFrm->Label12);
    EXPECT_EQ(messages().count(), 0);
}

TEST_F(WatchListWindow, SearchMapsThePersianLettersAndFindsTheArabicOnes)
{
    // Two symbols are written with the Arabic forms of the letters. Typing the Persian forms must
    // be mapped to those forms in the search box, with the cursor kept after the typed text, and
    // must then make the first matching symbol current.
    startWith("A;كاوه;يزد;B;");
    showList();
    type(myQuarvelFrm->Edit1, QStringLiteral("ک"));
    EXPECT_EQ(myQuarvelFrm->Edit1->text(), QStringLiteral("ك"));
    EXPECT_EQ(myQuarvelFrm->Edit1->cursorPosition(), 1);
    EXPECT_EQ(currentSymbol(), QStringLiteral("كاوه"));
    myQuarvelFrm->Edit1->clear();
    type(myQuarvelFrm->Edit1, QStringLiteral("یز"));
    EXPECT_EQ(myQuarvelFrm->Edit1->text(), QStringLiteral("يز"));
    EXPECT_EQ(currentSymbol(), QStringLiteral("يزد"));
    // No match: the current row stays.
    QTest::keyClicks(myQuarvelFrm->Edit1, QStringLiteral("Q"));
    EXPECT_EQ(currentSymbol(), QStringLiteral("يزد"));
}

TEST_F(WatchListWindow, SortBySymbolIsWhatTheCloseStores)
{
    startWith("C;A;B;");
    showList();
    // sectionClicked is emitted directly, so no mouse position or header layout is involved. Only
    // the symbol title, column 1, sorts.
    myQuarvelFrm->DBGrid1->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(shown(), list("C A B")) << "other titles change nothing";
    myQuarvelFrm->DBGrid1->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(shown(), list("A B C"));
    // The sort changes the table at once, but the file keeps the load order until the window
    // closes.
    EXPECT_EQ(stored(), list("C A B"));
    myQuarvelFrm->close();
    EXPECT_EQ(stored(), list("A B C"));
    restart();
    showList();
    EXPECT_EQ(shown(), list("A B C"));
    // After the restore, Field00 holds the positions 01, 02, 03 in row order.
    EXPECT_EQ(fieldValues(basket(), "Field00"), list("01 02 03"));
}

TEST_F(WatchListWindow, FontButtonsStopAtTheirLimits)
{
    startWith("A;");
    showList();
    const int start = myQuarvelFrm->DBGrid1->font().pointSize();
    const int zoom = myQuarvelFrm->zoom1;
    // Thirty clicks go past either limit, so the font ends at 20 when growing and 7 when
    // shrinking. zoom1 moves step for step with it; for example, a start of 8 ends at zoom + 12
    // after growing.
    for (int i = 0; i < 30; ++i)
        click(myQuarvelFrm->BitBtn7);
    EXPECT_EQ(myQuarvelFrm->DBGrid1->font().pointSize(), 20);
    EXPECT_EQ(myQuarvelFrm->zoom1, zoom + 20 - start);
    for (int i = 0; i < 30; ++i)
        click(myQuarvelFrm->BitBtn8);
    EXPECT_EQ(myQuarvelFrm->DBGrid1->font().pointSize(), 7);
    EXPECT_EQ(myQuarvelFrm->zoom1, zoom + 7 - start);
    // After the clicks, BitBtn7 still fills about half of RightPanel's height, within one pixel.
    EXPECT_NEAR(myQuarvelFrm->BitBtn7->height(), myQuarvelFrm->RightPanel->height() / 2.0, 1.0);
}

TEST_F(WatchListWindow, ExportWritesTheChosenFileAndSaysSo)
{
    startWith(qPrintable(kOwnSymbols[0] + QStringLiteral(";")));
    showList();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("list.xlsx"));
    // exportFileChooser replaces the save dialog. A returned path is written and reported, and an
    // empty string acts as a cancel.
    myQuarvelFrm->exportFileChooser = [&path] { return path; };
    click(myQuarvelFrm->Label13);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(messages().last().text, QStringLiteral("فایل اکسل Tessavar در مسیر انتخاب شده ذخیره گردید.      "));

    // Cancel: nothing written, nothing said.
    messages().clear();
    const QString other = out.filePath(QStringLiteral("other.xls"));
    myQuarvelFrm->exportFileChooser = [] { return QString(); };
    click(myQuarvelFrm->Label13);
    EXPECT_EQ(messages().count(), 0);
    // other.xls is never offered to the window, so it must not exist after the cancelled export.
    EXPECT_FALSE(QFile::exists(other));
}

TEST_F(WatchListWindow, DoubleClickAndEnterOpenTheHubOnTheRowsCompany)
{
    startWith(qPrintable(QStringLiteral("A;") + kOwnSymbols[1] + QStringLiteral(";")));
    showList();
    ASSERT_NE(propFrm, nullptr) << "the program creates the hub";
    // The hub comes up modally; what it was given is read while it is up,
    // then it is closed again.
    QStringList hubSymbols;
    // The hub opens modally and would block the test. A 20 ms timer finds the active modal widget,
    // records the hub's Label5 and closes it. It skips the watch list and closes any other modal
    // widget it meets.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&hubSymbols] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == myQuarvelFrm)
            return;
        if (w == propFrm)
            hubSymbols << propFrm->Label5->text();
        w->close();
    });
    closer.start(20);
    const struct
    {
        const char *name;
        std::function<void()> open;
    } ways[] = {
        {"double click on the row", [this] {
             QTableView *grid = myQuarvelFrm->DBGrid1;
             const QRect cell = grid->visualRect(grid->model()->index(1, 2));
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
         }},
        {"Enter in the search box", [this] {
             clickRow(1);
             // Return in the search box opens the hub for the current row, which clickRow has set
             // to row 1.
             QTest::keyClick(myQuarvelFrm->Edit1, Qt::Key_Return);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        hubSymbols.clear();
        // These are cleared before each way, so each way must set them again.
        mainFrm->namad_name.clear();
        mainFrm->namad_InsCode.clear();
        propFrm->Label5->clear();
        way.open();
        // A single entry shows the hub was opened once per way, with the second symbol.
        EXPECT_EQ(hubSymbols, QStringList{kOwnSymbols[1]}) << "the hub shows once, with the row's symbol";
        EXPECT_EQ(mainFrm->namad_name, kOwnSymbols[1]);
        EXPECT_EQ(mainFrm->namad_industry, QString()) << "a null industry stays empty from the watch list";
        EXPECT_EQ(mainFrm->namad_shenavar, QStringLiteral("-"));
        // The stored inscode " 771 " arrives trimmed.
        EXPECT_EQ(mainFrm->namad_InsCode, QStringLiteral("771"));
        // Filtering the company table to find the symbol is undone afterwards.
        EXPECT_FALSE(DmServer->companyCTbl.Filtered());
    }

    // A symbol the company list lacks: no hub, the current company stays.
    hubSymbols.clear();
    clickRow(0);
    // Row 0 is A, which the company list lacks. The handler is called directly, and the company
    // state from the previous opening remains.
    myQuarvelFrm->DBGrid1DblClick();
    EXPECT_TRUE(hubSymbols.isEmpty());
    EXPECT_EQ(mainFrm->namad_name, kOwnSymbols[1]);
    EXPECT_FALSE(DmServer->companyCTbl.Filtered());
}

TEST_F(WatchListWindow, TheIndicatorColumnMarksTheCurrentRowAndCountsNothing)
{
    startWith("A;B;C;");
    showList();
    QHeaderView *indicator = myQuarvelFrm->DBGrid1->verticalHeader();
    ASSERT_TRUE(indicator->isVisible());
    // At most 16 pixels wide, so the header has room for a mark but not for row numbers.
    EXPECT_LE(indicator->width(), 16);
    for (int current : {0, 2}) {
        SCOPED_TRACE(current);
        clickRow(current);
        // One value per row, from the unshown helper measuring what the header drew there. The
        // current row must exceed 3 and every other row must be 0.
        const QList<int> ink = headerInkByRow(indicator);
        ASSERT_EQ(ink.size(), 3);
        for (int row = 0; row < 3; ++row) {
            if (row == current)
                EXPECT_GT(ink[row], 3) << "the mark of row " << row;
            else
                EXPECT_EQ(ink[row], 0) << "row " << row << " carries something";
        }
    }
}

// The grid as the window sets it up, against one built in the order the window
// used before (font set after the model and the headers): the same sections,
// texts, font, sizes and pixels.
TEST_F(WatchListWindow, TheGridLooksAsWhenItsFontCameAfterTheModel)
{
    startWith("A;B;C;");
    // The three rows give both grids the same content to lay out and draw.
    ASSERT_EQ(basket().RecordCount(), 3);
    // Titles and widths of the columns (0: the header's default, -1: hidden).
    const QList<std::pair<QString, int>> expected = {
        {QStringLiteral("ردیف"), 0},
        {QStringLiteral("نماد"), 97},
        {QStringLiteral("نام شرکت"), 173},
        {QStringLiteral("صنعت"), -1},
        {QString(), -1},
        {QString(), -1},
        {QStringLiteral("رشد روند سود آوری"), 83},
        {QStringLiteral("بهترین عملکرد سودآوری"), 101},
        {QStringLiteral("رشد فصلی"), 55},
        {QStringLiteral("بهترین عملکرد سال"), 80},
        {QStringLiteral("رشد فروش کل"), 65},
        {QStringLiteral("%"), 27},
        {QStringLiteral("رشد نرخ فروش"), 75},
        {QStringLiteral("رشد مقدار فروش"), 75},
        {QStringLiteral("%"), 27},
        {QStringLiteral("NAV"), 50},
        {QStringLiteral("P/NAV %"), 50},
    };
    // Ties the table to ColumnCount, so the loops below index both lists within range.
    ASSERT_EQ(expected.size(), TmyQuarvelFrm::ColumnCount);

    // Both grids in one holder with the window's font and direction.
    QWidget holder;
    holder.setFont(myQuarvelFrm->font());
    holder.setLayoutDirection(myQuarvelFrm->layoutDirection());
    holder.resize(900, 300);

    auto *grid = new QTableView(&holder);
    qdata::DataSetModel model;
    BasketGridDelegate delegate;
    // Sets up the grid the way the window does, before the data set is attached.
    TmyQuarvelFrm::setUpGrid(grid, &model, &delegate);
    model.setDataSet(&basket());

    auto *before = new QTableView(&holder);
    qdata::DataSetModel beforeModel;
    BasketGridDelegate beforeDelegate;
    {
        QList<qdata::DataSetModel::Column> columns;
        for (int i = 0; i < TmyQuarvelFrm::ColumnCount; ++i) {
            qdata::DataSetModel::Column c;
            c.field = model.columns().at(i).field;
            c.title = expected[i].first;
            c.alignment = model.columns().at(i).alignment;
            columns << c;
        }
        beforeModel.setColumns(columns);
        // Columns 11 and 14, the two % columns, are those the percent test expects on the button
        // face.
        beforeDelegate.setFaceColumns({11, 14});
        before->setModel(&beforeModel);
        before->setItemDelegate(&beforeDelegate);
        before->setSelectionBehavior(QAbstractItemView::SelectRows);
        before->setSelectionMode(QAbstractItemView::ExtendedSelection);
        before->setEditTriggers(QAbstractItemView::NoEditTriggers);
        before->setContextMenuPolicy(Qt::CustomContextMenu);
        before->horizontalHeader()->setSectionsClickable(true);
        before->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        before->setVerticalHeader(new qui::IndicatorHeader(before));
        before->verticalHeader()->setVisible(true);
        beforeModel.attachSelectionModel(before->selectionModel());
        QFont font = before->font();
        font.setFamily(QStringLiteral("Tahoma"));
        font.setPointSize(8);
        before->setFont(font);
        qui::allowNarrowColumns(before->horizontalHeader());
        for (int i = 0; i < TmyQuarvelFrm::ColumnCount; ++i) {
            // Width -1 hides a column, 0 keeps the header's default width, and a positive value is
            // set as the width.
            before->setColumnHidden(i, expected[i].second < 0);
            if (expected[i].second > 0)
                before->setColumnWidth(i, expected[i].second);
        }
        beforeModel.setDataSet(&basket());
    }
    // Compared as laid out on the screen: hidden grids settle their header
    // offsets only when they show.
    for (QTableView *g : {grid, before})
        g->setGeometry(0, 0, 900, 300);
    // Both grids get the same 900 by 300 geometry and are shown before comparing, since header
    // offsets are settled only on show.
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    // The first grid takes the focus when the holder shows; neither keeps it.
    for (QTableView *g : {grid, before})
        g->clearFocus();
    QCoreApplication::processEvents();

    EXPECT_EQ(grid->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(grid->font().pointSize(), 8);
    // Equal fonts on the grid and on both of its headers show that the font reached every part.
    EXPECT_EQ(grid->font(), before->font());
    for (QHeaderView *h : {grid->horizontalHeader(), grid->verticalHeader()})
        EXPECT_EQ(h->font(), before->font());
    QHeaderView *header = grid->horizontalHeader();
    QHeaderView *beforeHeader = before->horizontalHeader();
    ASSERT_EQ(header->count(), TmyQuarvelFrm::ColumnCount);
    for (int i = 0; i < TmyQuarvelFrm::ColumnCount; ++i) {
        SCOPED_TRACE(i);
        const QString text = model.headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(text, beforeModel.headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
        // Hidden columns are compared only between the two models, because expected holds empty
        // titles for them.
        if (expected[i].second >= 0) {
            EXPECT_EQ(text, expected[i].first);
        }
        EXPECT_EQ(header->isSectionHidden(i), expected[i].second < 0);
        if (expected[i].second > 0) {
            EXPECT_EQ(header->sectionSize(i), expected[i].second);
        }
        EXPECT_EQ(header->sectionSize(i), beforeHeader->sectionSize(i));
        // Equal viewport positions check the section order and offsets, not only the widths.
        EXPECT_EQ(header->sectionViewportPosition(i), beforeHeader->sectionViewportPosition(i));
    }
    EXPECT_EQ(header->minimumSectionSize(), beforeHeader->minimumSectionSize());
    EXPECT_EQ(header->defaultSectionSize(), beforeHeader->defaultSectionSize());
    EXPECT_EQ(header->height(), beforeHeader->height());
    EXPECT_EQ(grid->verticalHeader()->width(), before->verticalHeader()->width());
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(grid->rowHeight(row), before->rowHeight(row)) << "row " << row;
    // A pixel comparison of both grids catches any drawing difference the checks above miss.
    EXPECT_EQ(grid->grab().toImage(), before->grab().toImage()) << "the two grids differ in their pixels";
}

TEST_F(WatchListWindow, ThePercentColumnsStandOnTheButtonFace)
{
    startWith(qPrintable(kOwnSymbols.join(QLatin1Char(';')) + QStringLiteral(";")));
    showList();
    clickRow(0);
    QCoreApplication::processEvents();
    QTableView *grid = myQuarvelFrm->DBGrid1;
    const QImage image = grid->viewport()->grab().toImage();
    // Widget coordinates are scaled by the device pixel ratio to index the grabbed image.
    const qreal ratio = image.devicePixelRatio();
    const QColor face = grid->palette().color(QPalette::Button);
    // If the button and base colours were equal, face columns could not be told apart.
    ASSERT_NE(face, grid->palette().color(QPalette::Base));
    auto facePixels = [&](int row, int column) {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += image.pixelColor(int(x * ratio), int(y * ratio)) == face;
        return std::pair(n, r.width() * r.height());
    };
    // Row 0 is the current row; the others show the columns' own colours.
    for (int row = 1; row < 3; ++row)
        for (int column : {10, 11, 12, 14}) {
            const auto [n, area] = facePixels(row, column);
            if (column == 11 || column == 14)
                EXPECT_GT(n, area / 2) << "row " << row << " column " << column;
            else
                EXPECT_LT(n, area / 20) << "row " << row << " column " << column;
        }
}

TEST_F(WatchListWindow, BeforeTheRestoreNoSaveAndNoCloseWritesTheListFile)
{
    const QByteArray file("[myBasket]\r\nnamads=A;B;\r\n");
    writeFile(QDir(folder).filePath(QStringLiteral("Basket.ini")), file);
    // A program whose start-up never reached the restore: the table is empty.
    myQuarvelFrm->basketRestored = false;
    basket().EmptyDataSet();
    myQuarvelFrm->Save_Basket();
    showList();
    myQuarvelFrm->close();
    EXPECT_EQ(readFile(QDir(folder).filePath(QStringLiteral("Basket.ini"))), file);
    // The restore fills the table, and saves follow again.
    restart();
    // The restore sets the flag again, and a later save writes the restored rows.
    EXPECT_TRUE(myQuarvelFrm->basketRestored);
    EXPECT_EQ(shown(), list("A B"));
    myQuarvelFrm->Save_Basket();
    EXPECT_EQ(stored(), list("A B"));
}

TEST_F(WatchListWindow, AnUnreadableOlderFileIsKeptWithAMessage)
{
    // A Basket.qvl that cannot be read as a table gives one error naming it. The file is kept, the
    // list stays empty, and a Basket.ini is still created.
    writeFile(QDir(folder).filePath(QStringLiteral("Basket.qvl")), "not a table");
    restart();
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().kind, qui::MessageKind::Error);
    EXPECT_TRUE(messages().last().text.contains(QStringLiteral("Basket.qvl")));
    EXPECT_TRUE(QFile::exists(Basket::qvlPath(folder)));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(QFile::exists(Basket::iniPath(folder)));
}

TEST_F(WatchListWindow, SaveFailureIsRaised)
{
    startWith("A;");
    QFile::remove(Basket::iniPath(folder));
    // A directory named Basket.ini makes the write fail, and Save_Basket throws QuarvelError. Once
    // the directory is removed, the same save succeeds and writes A.
    QDir(folder).mkdir(QStringLiteral("Basket.ini"));
    EXPECT_THROW(myQuarvelFrm->Save_Basket(), QuarvelError);
    QDir(folder).rmdir(QStringLiteral("Basket.ini"));
    EXPECT_NO_THROW(myQuarvelFrm->Save_Basket());
    EXPECT_EQ(stored(), list("A"));
}

} // namespace
