// The two-date comparison against the real server: the history query by
// criteria, the exchange of reversed dates, the refused dates, today's column
// from the live screening table, the colours, the hand-off, and what the
// screening window and its dataset look like afterwards.
#include "clienttestenv.h"
#include "whilemodal.h"

#include "client/company/propfrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/startfrm.h"
#include "client/screening/daterange.h"
#include "client/screening/quarvelfrm.h"
#include "client/screening/quarvelhistoryfrm.h"
#include "common/errors.h"
#include "common/pdate.h"
#include "platform/data/calceventscope.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/waitbox.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QCheckBox>
#include <QLabel>
#include <QMap>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Drives the two-date comparison window against a test database and checks what it shows and what
// it leaves behind. A once-only suite setup inserts test symbols and history rows, and each test
// pins the window's idea of today to the environment's time. Each test then runs its steps inside
// the window's modal loop through whileOpen. Helpers fill the six date spin edits and seven
// criteria boxes, start a comparison by clicking Label9, and read the grid back: row 0 holds the
// dates, row 1 the counts, rows 2 on the symbols. The expected colours follow from the inserted
// rows: pink marks a symbol found only on the earlier date, yellow-green one found only on the
// later date, and white one found on both.
const QColor kPink(255, 192, 203);
const QColor kYellowGreen(173, 255, 47);
const QColor kWhite(255, 255, 255);

// Test symbols sharing one prefix, which ownColumn filters on so rows from other data in the
// database do not disturb the expected columns.
const QString kHA = QStringLiteral("آزمقایسهالف");
const QString kHB = QStringLiteral("آزمقایسهب");
const QString kHC = QStringLiteral("آزمقایسهج");
const QString kHD = QStringLiteral("آزمقایسهد");
const QString kHE = QStringLiteral("آزمقایسهه");
const QString kHF = QStringLiteral("آزمقایسهو");

// Exact message texts, trailing spaces included, compared in full against the recorded messages.
const QString kEqualDates = QStringLiteral("تاریخ های انتخابی باید با هم متفاوت باشد.    ");
const QString kTooEarly = QStringLiteral("لطفا تاریخ های بعد از 1398/04/09 را انتخاب بفرمایید.    ");
const QString kTodayChosen =
    QStringLiteral("شما تاریخ امروز را برای مقایسه انتخاب کرده اید. Tessavar روز جاری بعلت روزرسانی ممکن است تغییر نماید.    ");

using Column = QMap<QString, QColor>;

// A date as separate year, month and day, in the order setDates writes them to the spin edits.
struct Date
{
    int y, m, d;
};

class Comparison : public ::testing::Test
{
protected:
    // Inserts the companies and history rows the comparison cases expect, then reloads the
    // client's company list so the new symbols are known to it.
    static void SetUpTestSuite()
    {
        static bool inserted = false;
        // std::exchange returns the old flag and stores true, so only the first call inserts; any
        // later call in the same process returns before adding duplicate rows.
        if (std::exchange(inserted, true))
            return;
        ClientTestEnv &env = ClientTestEnv::instance();
        TestDatabase &db = env.database();
        for (const QString &namad : {kHA, kHB, kHC, kHD, kHE, kHF})
            EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO companies (namad, name, type, tse_code, market2)"
                                               " VALUES (:n, 'آزمون مقایسه', 'tolidi', '7', 'بورس')"),
                                {{QStringLiteral("n"), namad}}));
        // Each entry is a date with a symbol and its code; the code's digits pair by position with
        // the criteria boxes, so kHC's leading 0 fails CheckBox1 and kHF's "1000000" passes
        // CheckBox1 alone, while kHD's code has only six digits.
        const std::pair<const char *, std::pair<QString, const char *>> rows[] = {
            {"1400/03/10", {kHA, "1111111"}}, {"1400/03/10", {kHB, "1111111"}}, {"1400/03/10", {kHC, "0111111"}},
            {"1400/03/10", {kHD, "111111"}},  {"1400/05/20", {kHB, "1111111"}}, {"1400/05/20", {kHE, "1111111"}},
            {"1400/05/20", {kHD, "111111"}},  {"1400/05/20", {kHF, "1000000"}}, {"1398/04/09", {kHA, "1111111"}},
            // The last day of a leap year and the next new year's day (one day number).
            {"1403/12/30", {kHA, "1111111"}}, {"1404/01/01", {kHB, "1111111"}},
        };
        for (const auto &[date, row] : rows)
            EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO tessavar_history (date, quarvel, namad) VALUES (:d, :q, :n)"),
                                {{QStringLiteral("d"), QString::fromLatin1(date)},
                                 {QStringLiteral("q"), QString::fromLatin1(row.second)},
                                 {QStringLiteral("n"), row.first}}));
        // Without the reload the client would not know the symbols just inserted.
        env.reloadCompanies();
    }

    // Requires the program to have created the comparison window, clears messages left by earlier
    // tests, and fixes today to the environment's time.
    void SetUp() override
    {
        ClientTestEnv &env = ClientTestEnv::instance();
        ASSERT_NE(quarvelHistoryFrm, nullptr) << "the program creates the comparison window";
        env.messages().clear();
        // A test that wants another today sets it after SetUp runs; this line puts the default
        // back for the next test.
        quarvelHistoryFrm->today = [] { return startFrm->interntetTime; };
    }

    void TearDown() override
    {
        // Closes any window a failed test left open so the next test does not start inside a modal
        // loop.
        for (QDialog *w : {static_cast<QDialog *>(quarvelHistoryFrm), static_cast<QDialog *>(QuarvelFrm)})
            if (w->isVisible())
                w->close();
    }

    static MessageRecorder &messages() { return ClientTestEnv::instance().messages(); }
    static TquarvelHistoryFrm &w() { return *quarvelHistoryFrm; }

    // Runs `steps` once `window` is up as a modal window and done with its
    // show (no wait box, no pending apply), then closes it.
    static void whileOpen(QDialog *window, const std::function<void()> &open, const std::function<void()> &steps)
    {
        EXPECT_TRUE(whileModal(window, open, steps, [window] {
            // Besides a settled modal, waits for QuarvelFrm's Timer1 to stop so its pending apply
            // has finished before the steps read the screening dataset.
            return settledModal(window) && !(window == QuarvelFrm && QuarvelFrm->Timer1->isActive());
        }));
        // The steps must end with the window closed; whileModal closes it after they run.
        EXPECT_FALSE(window->isVisible());
    }
    // The comparison window shown on its own.
    static void whileComparing(const std::function<void()> &steps)
    {
        whileOpen(quarvelHistoryFrm, [] { quarvelHistoryFrm->exec(); }, steps);
    }

    // SpinEdit3, 2 and 1 take the first date's year, month and day; SpinEdit6, 5 and 4 take the
    // second date's.
    static void setDates(Date first, Date second)
    {
        w().SpinEdit3->setValue(first.y);
        w().SpinEdit2->setValue(first.m);
        w().SpinEdit1->setValue(first.d);
        w().SpinEdit6->setValue(second.y);
        w().SpinEdit5->setValue(second.m);
        w().SpinEdit4->setValue(second.d);
    }
    // Enables every box first because unchecking a leader disables its followers, and a disabled
    // box could not be set for the next case.
    static void setBoxes(std::initializer_list<QCheckBox *> checked)
    {
        for (QCheckBox *c : {w().CheckBox1, w().CheckBox2, w().CheckBox3, w().CheckBox4, w().CheckBox5,
                             w().CheckBox6, w().CheckBox7}) {
            c->setEnabled(true);
            c->setChecked(false);
        }
        for (QCheckBox *c : checked)
            c->setChecked(true);
    }
    // A click on Label9 is what starts the comparison.
    static void compare() { QTest::mouseClick(w().Label9, Qt::LeftButton); }

    // Cells without an item read as an empty string, so missing rows compare equal to QString().
    static QString text(int row, int column)
    {
        const QTableWidgetItem *item = w().AdvStringGrid1->item(row, column);
        return item ? item->text() : QString();
    }
    // The colour the grid's model gives a cell.
    static QColor colour(int row, int column)
    {
        const QAbstractItemModel *m = w().AdvStringGrid1->model();
        return m->data(m->index(row, column), Qt::BackgroundRole).value<QBrush>().color();
    }
    // This test's symbols in a column (rows 2 on) with their colours.
    static Column ownColumn(int column)
    {
        Column out;
        for (int r = 2; r < w().AdvStringGrid1->rowCount(); ++r) {
            const QString t = text(r, column);
            if (t.startsWith(QStringLiteral("آزمقایسه")))
                out.insert(t, colour(r, column));
        }
        return out;
    }
    // Every non-empty symbol cell of a column from row 2 on, in grid order, used to check the
    // count row and the row total.
    static QStringList symbolsOf(int column)
    {
        QStringList out;
        for (int r = 2; r < w().AdvStringGrid1->rowCount(); ++r)
            if (!text(r, column).isEmpty())
                out << text(r, column);
        return out;
    }
};

// One criteria case: the two dates as entered, the boxes to tick, and the expected test symbols
// with colours for each column.
struct HistoryCase
{
    const char *name;
    Date first;
    Date second;
    // A function rather than a list because the boxes exist only once the window fixture is
    // reached.
    std::function<QList<QCheckBox *>()> boxes;
    Column column0;
    Column column1;
};

TEST_F(Comparison, HistoryByCriteriaAndColours)
{
    const Date d1{1400, 3, 10};
    const Date d2{1400, 5, 20};
    // With every box, kHC fails on its leading 0 and kHF on its zeros, leaving kHA pink (earlier
    // date only), kHB and kHD white (both dates) and kHE yellow-green; with only CheckBox1, kHF
    // passes and joins column 1; with no box, kHC joins column 0.
    const HistoryCase cases[] = {
        {"every box", d1, d2,
         [] {
             return QList<QCheckBox *>{w().CheckBox1, w().CheckBox2, w().CheckBox3, w().CheckBox4,
                                       w().CheckBox5, w().CheckBox6, w().CheckBox7};
         },
         {{kHA, kPink}, {kHB, kWhite}, {kHD, kWhite}}, // a six-character code matches the first six
         {{kHB, kWhite}, {kHE, kYellowGreen}, {kHD, kWhite}}},
        {"reversed dates", d2, d1,
         [] {
             return QList<QCheckBox *>{w().CheckBox1, w().CheckBox2, w().CheckBox3, w().CheckBox4,
                                       w().CheckBox5, w().CheckBox6, w().CheckBox7};
         },
         {{kHA, kPink}, {kHB, kWhite}, {kHD, kWhite}},
         {{kHB, kWhite}, {kHE, kYellowGreen}, {kHD, kWhite}}},
        {"only the first box", d1, d2, [] { return QList<QCheckBox *>{w().CheckBox1}; },
         {{kHA, kPink}, {kHB, kWhite}, {kHD, kWhite}},
         {{kHB, kWhite}, {kHE, kYellowGreen}, {kHD, kWhite}, {kHF, kYellowGreen}}},
        {"no box", d1, d2, [] { return QList<QCheckBox *>{}; },
         {{kHA, kPink}, {kHB, kWhite}, {kHC, kPink}, {kHD, kWhite}},
         {{kHB, kWhite}, {kHE, kYellowGreen}, {kHD, kWhite}, {kHF, kYellowGreen}}},
    };
    whileComparing([&] {
        for (const HistoryCase &c : cases) {
            const QList<QCheckBox *> boxes = c.boxes();
            // Clears and re-enables all boxes before ticking this case's, so boxes from the
            // previous case do not carry over.
            setBoxes({});
            for (QCheckBox *b : boxes)
                b->setChecked(true);
            setDates(c.first, c.second);
            compare();
            SCOPED_TRACE(c.name);
            // The reversed case expects the same header, so the window orders the dates itself
            // before querying.
            EXPECT_EQ(text(0, 0), QStringLiteral("1400/03/10")) << "the earlier date in column 0";
            EXPECT_EQ(text(0, 1), QStringLiteral("1400/05/20"));
            EXPECT_EQ(ownColumn(0), c.column0);
            EXPECT_EQ(ownColumn(1), c.column1);
            EXPECT_EQ(text(1, 0), QStringLiteral("تعداد: ") + QString::number(symbolsOf(0).size()));
            EXPECT_EQ(text(1, 1), QStringLiteral("تعداد: ") + QString::number(symbolsOf(1).size()));
            EXPECT_EQ(colour(1, 0), QColor(255, 255, 0));
            EXPECT_TRUE(w().AdvStringGrid1->item(1, 1)->font().bold());
            // Two header rows plus the longer of the two symbol columns.
            EXPECT_EQ(w().AdvStringGrid1->rowCount(), qMax(symbolsOf(0).size(), symbolsOf(1).size()) + 2);
            // The spin edits keep the dates as entered.
            EXPECT_EQ(w().SpinEdit5->value(), c.second.m);
        }
    });
    // Valid dates with history on both sides raise no message in any case.
    EXPECT_EQ(messages().count(), 0);
}

TEST_F(Comparison, RefusedDatesQueryNothing)
{
    whileComparing([&] {
        // Fails if a previous show left rows in the grid.
        EXPECT_EQ(w().AdvStringGrid1->rowCount(), 2) << "each show starts with an empty grid";
        // The dates as texts: the year spin edits start at 1399, the texts can
        // still name an earlier day (a year typed but not yet taken).
        struct Case
        {
            const char *first;
            const char *second;
            QString message; // empty: accepted
        };
        // Equal dates are refused, as is any date before 1398/04/09 on either side; 1398/04/09
        // itself is accepted and has a kHA row.
        const Case cases[] = {
            {"1400/03/10", "1400/03/10", kEqualDates},
            {"1398/04/08", "1400/05/20", kTooEarly},
            {"1400/05/20", "1398/04/08", kTooEarly},
            {"1397/12/29", "1400/05/20", kTooEarly},
            {"1398/04/09", "1400/05/20", QString()},
        };
        for (const Case &c : cases) {
            messages().clear();
            setBoxes({w().CheckBox1});
            // Sets the date texts directly, bypassing the spin edits, so dates below the spin
            // edits' range can be tried.
            w().date1 = QString::fromLatin1(c.first);
            w().date2 = QString::fromLatin1(c.second);
            compare();
            if (c.message.isEmpty()) {
                EXPECT_EQ(messages().count(), 0);
                EXPECT_EQ(text(0, 0), QStringLiteral("1398/04/09"));
                EXPECT_TRUE(symbolsOf(0).contains(kHA));
            } else {
                // A refused pair gives exactly one error, and the grid stays at its two empty
                // header rows, showing no query ran.
                ASSERT_EQ(messages().count(), 1);
                EXPECT_EQ(messages().last().kind, qui::MessageKind::Error);
                EXPECT_EQ(messages().last().text, c.message);
                EXPECT_EQ(w().AdvStringGrid1->rowCount(), 2);
                EXPECT_EQ(text(0, 0), QString());
            }
        }
    });
}

TEST_F(Comparison, NewYearAfterALeapYearIsNeitherEqualNorMisordered)
{
    whileComparing([&] {
        // 1403/12/30 and 1404/01/01 are adjacent days; both orders must give no message, the same
        // header and the same colours.
        for (const auto &[first, second] : {std::pair{Date{1403, 12, 30}, Date{1404, 1, 1}},
                                            std::pair{Date{1404, 1, 1}, Date{1403, 12, 30}}}) {
            messages().clear();
            setBoxes({w().CheckBox1});
            setDates(first, second);
            compare();
            EXPECT_EQ(messages().count(), 0);
            EXPECT_EQ(text(0, 0), QStringLiteral("1403/12/30"));
            EXPECT_EQ(text(0, 1), QStringLiteral("1404/01/01"));
            EXPECT_EQ(ownColumn(0), (Column{{kHA, kPink}}));
            EXPECT_EQ(ownColumn(1), (Column{{kHB, kYellowGreen}}));
        }
    });
}

TEST_F(Comparison, YearsPastTheDesignLimitFollowToday)
{
    // Half a day past the encoded date; the spin edits' maximum and the date texts must follow
    // this today rather than a fixed last year.
    quarvelHistoryFrm->today = [] { return EncodeDate(2027, 5, 1) + 0.5; }; // 1406/02/11
    whileComparing([] {
        EXPECT_EQ(w().SpinEdit3->value(), 1406);
        EXPECT_EQ(w().SpinEdit6->maximum(), 1406);
        // The lower bound stays at 1399 whatever today is.
        EXPECT_EQ(w().SpinEdit6->minimum(), 1399);
        EXPECT_EQ(w().date1, QStringLiteral("1406/02/11"));
        EXPECT_EQ(w().date2, QStringLiteral("1406/02/11"));
    });
}

// CheckBox5 leads CheckBox6 and CheckBox7, CheckBox1 leads CheckBox2; unchecking a leader unchecks
// and disables its followers, and checking it again re-enables them unchecked.
TEST_F(Comparison, BoxesDependOnTheirLeaders)
{
    whileComparing([] {
        setBoxes({w().CheckBox1, w().CheckBox2, w().CheckBox3, w().CheckBox4, w().CheckBox5, w().CheckBox6,
                  w().CheckBox7});
        QTest::mouseClick(w().CheckBox5, Qt::LeftButton);
        for (QCheckBox *c : {w().CheckBox6, w().CheckBox7}) {
            EXPECT_FALSE(c->isChecked());
            EXPECT_FALSE(c->isEnabled());
        }
        QTest::mouseClick(w().CheckBox1, Qt::LeftButton);
        EXPECT_FALSE(w().CheckBox2->isChecked());
        EXPECT_FALSE(w().CheckBox2->isEnabled());
        EXPECT_TRUE(w().CheckBox4->isEnabled()) << "another leader's follower stays";
        QTest::mouseClick(w().CheckBox5, Qt::LeftButton);
        EXPECT_TRUE(w().CheckBox6->isEnabled());
        EXPECT_FALSE(w().CheckBox6->isChecked());
        // After the clicks only boxes 3, 4 and 5 are ticked, so those positions read 1 and the
        // unticked ones are the wildcard "_", giving "__111__".
        EXPECT_EQ(w().criteriaPattern(), QStringLiteral("__111__"));
    });
}

TEST_F(Comparison, TodayComesFromTheLiveTable)
{
    TestDatabase &db = ClientTestEnv::instance().database();
    // Only the TTM box: the condition is the TTM tick alone, no filter applies.
    const qdata::ResultSet expected =
        db.query(QStringLiteral("select namad from tessavar where ttm_tick = '1' order by namad"));
    ASSERT_GT(expected.rows.size(), 0);
    QStringList want;
    for (const QVariantList &row : expected.rows)
        want << row.at(0).toString();
    const QString today = GerToPersian(startFrm->interntetTime);
    whileComparing([&] {
        setBoxes({w().CheckBox1});
        // Choosing today as the second date makes the window take that column from the live table
        // instead of the history.
        setDates({1400, 3, 10}, {daterange::yearOf(today), daterange::monthOf(today), daterange::dayOf(today)});
        compare();
        // Today's column is still filled after the single warning about choosing today.
        ASSERT_EQ(messages().count(), 1);
        EXPECT_EQ(messages().last().kind, qui::MessageKind::Warning);
        EXPECT_EQ(messages().last().text, kTodayChosen);
        EXPECT_EQ(text(0, 1), today);
        EXPECT_EQ(symbolsOf(1), want);
        // The window opens the screening dataset for today's list and must close it and re-enable
        // its controls when done.
        EXPECT_FALSE(DmServer->TessavarClientDataSet.Active()) << "the screening dataset is closed afterwards";
        EXPECT_FALSE(DmServer->TessavarClientDataSet.ControlsDisabled());
    });
}

TEST_F(Comparison, TodaysListIgnoresTheScreeningWindowsSettings)
{
    TestDatabase &db = ClientTestEnv::instance().database();
    // Only the total-sales box: growth of at least 40 or a code that cannot be
    // judged, and the comparison's own filter drops empty, "-5" and "0" codes.
    const qdata::ResultSet expected = db.query(QStringLiteral(
        "select namad from tessavar where (tadil_diff >= 40 or tadil_tick in ('-1', '-2', '-3', '-5'))"
        " and tadil_tick is not null and tadil_tick not in ('', '-5', '0') order by namad"));
    ASSERT_GT(expected.rows.size(), 0);
    QStringList want;
    for (const QVariantList &row : expected.rows)
        want << row.at(0).toString();
    // Settings of the screening window that would show other rows.
    QuarvelFrm->CheckBox7->setChecked(false);
    QuarvelFrm->CheckBox8->setChecked(false);
    QuarvelFrm->SpinEdit4->setValue(90);
    const QString today = GerToPersian(startFrm->interntetTime);
    whileComparing([&] {
        setBoxes({w().CheckBox5});
        setDates({1400, 3, 10}, {daterange::yearOf(today), daterange::monthOf(today), daterange::dayOf(today)});
        compare();
        EXPECT_EQ(symbolsOf(1), want);
    });
    // Restores the screening window's settings afterwards so later tests see them as before.
    QuarvelFrm->CheckBox7->setChecked(true);
    QuarvelFrm->CheckBox8->setChecked(true);
    QuarvelFrm->SpinEdit4->setValue(40);
}

TEST_F(Comparison, TodayFirstAndAFutureSecondStayWithTheHistory)
{
    const double now = startFrm->interntetTime;
    const QString today = GerToPersian(now);
    // The day after the environment's today, converted the same way as today.
    const QString tomorrow = GerToPersian(now + 1);
    qdata::DataSet &screening = DmServer->TessavarClientDataSet;
    whileComparing([&] {
        const bool screeningWasActive = screening.Active();
        setBoxes({w().CheckBox1});
        // With today as the earlier date and a future day as the later, both columns come from the
        // history, which has no rows for those days, so both counts are 0.
        setDates({daterange::yearOf(today), daterange::monthOf(today), daterange::dayOf(today)},
                 {daterange::yearOf(tomorrow), daterange::monthOf(tomorrow), daterange::dayOf(tomorrow)});
        compare();
        ASSERT_EQ(messages().count(), 1);
        EXPECT_EQ(messages().last().text, kTodayChosen);
        EXPECT_EQ(text(1, 0), QStringLiteral("تعداد: 0"));
        EXPECT_EQ(text(1, 1), QStringLiteral("تعداد: 0"));
        // The dataset's active state is compared with its state before the comparison, so the test
        // holds whether or not it was open.
        EXPECT_EQ(screening.Active(), screeningWasActive) << "the live table is not used";
    });
}

TEST_F(Comparison, DoubleClickOpensTheSymbolAndTheCountRowNothing)
{
    bool shown = false;
    QString symbol;
    // Polls every 20 ms, also while the double-click's nested modal runs, records that the symbol
    // window opened and which symbol the main window took, then closes it so the double-click
    // returns.
    QTimer hub;
    hub.setInterval(20);
    QObject::connect(&hub, &QTimer::timeout, [&] {
        if (!propFrm->isVisible())
            return;
        shown = true;
        symbol = mainFrm->namad_name;
        propFrm->close();
    });
    hub.start();
    // A click first selects the cell, then the double-click goes to the same point in the
    // viewport.
    auto doubleClick = [](int row, int column) {
        QTableWidget *grid = w().AdvStringGrid1;
        const QRect r = grid->visualItemRect(grid->item(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    };
    whileComparing([&] {
        setBoxes({w().CheckBox1});
        setDates({1400, 3, 10}, {1400, 5, 20});
        compare();
        int row = -1;
        // kHE exists only on the later date, so it is looked for in column 1.
        for (int r = 2; r < w().AdvStringGrid1->rowCount(); ++r)
            if (text(r, 1) == kHE)
                row = r;
        ASSERT_GE(row, 0);
        doubleClick(row, 1);
        EXPECT_TRUE(shown);
        EXPECT_EQ(symbol, kHE);
        shown = false;
        // The count row and the date row are not symbols and must open nothing.
        doubleClick(1, 0);
        EXPECT_FALSE(shown);
        doubleClick(0, 1);
        EXPECT_FALSE(shown);
    });
    // Opening a symbol from the grid must not leave the company table filtered.
    EXPECT_FALSE(DmServer->companyCTbl.Filtered());
}

TEST_F(Comparison, ScreeningWindowAppliesAgainAfterTheComparison)
{
    qdata::DataSet &screening = DmServer->TessavarClientDataSet;
    const QString today = GerToPersian(startFrm->interntetTime);
    bool closedInside = false;
    // The comparison is opened from inside the screening window, as a user reaches it from there.
    whileOpen(QuarvelFrm, [] { mainFrm->Label6Click(); }, [&] {
        whileOpen(quarvelHistoryFrm, [] { QTest::mouseClick(QuarvelFrm->Label13, Qt::LeftButton); }, [&] {
            setBoxes({w().CheckBox1});
            setDates({1400, 3, 10}, {daterange::yearOf(today), daterange::monthOf(today), daterange::dayOf(today)});
            compare();
            // Read before the comparison window closes, to show today's list closed the shared
            // dataset.
            closedInside = !screening.Active();
        });
        // Applied again: the screening list of the window's criteria.
        EXPECT_TRUE(screening.Active());
        EXPECT_TRUE(screening.Filtered());
        EXPECT_EQ(QuarvelFrm->Label5->text(), QString::number(screening.RecordCount()));
        EXPECT_EQ(QuarvelFrm->gridModel()->rowCount(), screening.RecordCount());
    });
    EXPECT_TRUE(closedInside);
}

TEST_F(Comparison, AFailureOnTodaysListLeavesTheScreeningDatasetUsable)
{
    qdata::DataSet &screening = DmServer->TessavarClientDataSet;
    const QString today = GerToPersian(startFrm->interntetTime);
    whileComparing([&] {
        screening.SetFiltered(true);
        // For this scope each calculated-field pass on the dataset throws, making today's list
        // fail partway.
        const qdata::CalcEventScope failing(screening, [](qdata::DataSet &) {
            throw QuarvelError(QStringLiteral("injected failure"));
        });
        setBoxes({w().CheckBox1});
        setDates({1400, 3, 10}, {daterange::yearOf(today), daterange::monthOf(today), daterange::dayOf(today)});
        // Calls the comparison handler directly so the throw can be checked here.
        EXPECT_ANY_THROW(w().AdvGlowButton1Click());
        // After the failure the dataset's controls are enabled, its earlier filter is back and no
        // wait box remains.
        EXPECT_FALSE(screening.ControlsDisabled());
        EXPECT_TRUE(screening.Filtered()) << "the filter as it was before";
        EXPECT_EQ(qui::activeHandle(), nullptr) << "the wait box is closed";
        // Gathers pairs 3 to 10 of the server method; each must have an empty first member after
        // the failure.
        const QList<QPair<QString, QString>> pairs = [] {
            QList<QPair<QString, QString>> out;
            for (int n = 3; n <= 10; ++n)
                out << DmServer->TessavarSqlServerMethod.Pair(n);
            return out;
        }();
        for (const auto &p : pairs)
            EXPECT_TRUE(p.first.isEmpty());
    });
}

} // namespace
