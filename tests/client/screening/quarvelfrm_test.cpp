// The screening window on the offscreen platform, over the fixture table in
// place of the server: controls, query text and pairs, client filter, industry
// list, search, sort, zoom, selection, drawing and export.
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/screening/quarvelfrm.h"
#include "client/screening/quarvelhistoryfrm.h"
#include "client/screening/tessavargriddelegate.h"
#include "client/screening/tessavargridview.h"
#include "client/screening/tessavarheader.h"
#include "client/screening/tessavarmarks.h"
#include "client/screening/tessavarpanel.h"
#include "common/pdate.h"
#include "common/settings.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/hotspot.h"
#include "screeningfixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace screeningtest;

// PrintTo is declared inside Qt's namespace, next to QString, so that gtest finds it by
// argument-dependent lookup. A failed EXPECT_EQ on two QStrings then prints both texts in quotes
// instead of their raw bytes.
QT_BEGIN_NAMESPACE
// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// A single no-break space (U+00A0). The calculated mark fields hold it where a mark applies, and
// the tests compare cells against it. An empty string means that no mark applies.
const QString kMark = QString(QChar(0x00A0));

// Every test gets a fresh TQuarvelFrm over the one DmServer that the whole suite shares. The
// dataset's source is replaced by a lambda that records each query, so a test can count fetches
// and read the SQL and parameter pairs sent with each one.
class ScreeningWindow : public ::testing::Test
{
protected:
    // Runs once per suite. It writes a settings file whose Export section holds the credit line
    // that the export test later expects in cell A2. It then creates the shared DmServer only if
    // none exists yet.
    static void SetUpTestSuite()
    {
        // The temporary directory holds the settings file for the whole suite. TearDownTestSuite
        // deletes it, which removes the file.
        s_settings = new QTemporaryDir;
        const QString ini = s_settings->filePath(QStringLiteral("client.ini"));
        QFile f(ini);
        // ASSERT_TRUE inside a void static function returns from SetUpTestSuite on failure. The
        // settings file is then never set and DmServer is not created.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Export]\nCreditLine=\"Demo credit line\"\n");
        f.close();
        // Settings are pointed at this file before the first window is built in SetUp.
        Settings::setFile(ini);
        if (!DmServer)
            DmServer = new TDmServer;
    }

    // Deletes and nulls both statics, so a later suite's SetUpTestSuite starts from nothing again.
    static void TearDownTestSuite()
    {
        delete DmServer;
        DmServer = nullptr;
        delete s_settings;
        s_settings = nullptr;
    }

    // Undoes what the previous test left on the shared dataset: it is closed, unfiltered and has
    // no index order. Only then is the recording source installed and a new window built.
    void SetUp() override
    {
        fetches.clear();
        ds().Close();
        ds().SetFiltered(false);
        ds().SetIndexFieldNames(QString());
        // Each open of the dataset calls this lambda. It records the SQL text and pairs 1 through
        // PairCount as they stand at that moment, then returns the fixture table. The length of
        // `fetches` is therefore the number of queries run.
        ds().SetSource([this] {
            Fetch f;
            f.sql = method().SqlText();
            for (int n = 1; n <= method().PairCount(); ++n)
                f.pairs << method().Pair(n);
            fetches << f;
            return fixtureResult();
        });
        // Clears the pairs before the window exists, so no names or values from an earlier test
        // reach the first fetch.
        method().ClearPairs();
        frm = std::make_unique<TQuarvelFrm>();
        // The global QuarvelFrm is pointed at this instance so that code reaching the window
        // through it finds the one under test.
        QuarvelFrm = frm.get();
    }

    void TearDown() override
    {
        // The window is destroyed before the dataset is closed.
        frm.reset();
        ds().Close();
    }

    // Short names for the dataset and the SQL method that the window drives, both owned by
    // DmServer.
    static qdata::DataSet &ds() { return DmServer->TessavarClientDataSet; }
    static TSqlServerMethod &method() { return DmServer->TessavarSqlServerMethod; }

    // Looks a child up by object name. A missing child is recorded as a failure but null is still
    // returned, so callers that dereference the result must ASSERT on it themselves.
    template <typename T>
    T *child(const char *name) const
    {
        T *w = frm->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // The number in the count label Label5. QString::toInt gives 0 for text that is not a number.
    int shown() const { return child<QLabel>("Label5")->text().toInt(); }

    // Reads namad from each record by index, in the dataset's current order. That order already
    // reflects the client filter and any title sort, so the list is what the grid shows.
    QStringList shownSymbols() const
    {
        QStringList out;
        const int f = ds().FieldIndex(u"namad");
        for (int r = 0; r < ds().RecordCount(); ++r)
            out << ds().TextAt(r, f);
        return out;
    }

    // Text of the named field at a 0-based row.
    QString cell(int row, const char *field) const
    {
        return ds().TextAt(row, ds().FieldIndex(QLatin1String(field)));
    }

    // Gives -1 when the symbol is filtered out or absent.
    int rowOf(const QString &namad) const { return int(shownSymbols().indexOf(namad)); }

    // The window shown and applied once, active, its grid focused on the
    // third row: the state the grid's drawing tests start from.
    TessavarGridView *shownGridOnThirdRow()
    {
        // Showing the window runs one apply. Timer1 is stopped at once so that the delayed second
        // apply, about half a second later, cannot reload the data in the middle of a test.
        frm->show();
        QCoreApplication::processEvents();
        frm->Timer1->stop();
        frm->Button1Click();
        // The window is made active and the grid focused, so that active and focused drawing
        // states are in force.
        QApplication::setActiveWindow(frm.get());
        frm->DBGrid1->setFocus();
        ds().SetRecNo(2);
        QCoreApplication::processEvents();
        // Gives null if DBGrid1 is not a TessavarGridView, which is why callers ASSERT_NE on the
        // result.
        return qobject_cast<TessavarGridView *>(frm->DBGrid1);
    }

    // Types Persian letters one key at a time.
    static void type(QWidget *w, const QString &text)
    {
        // Each character is sent as its own key event with Key_unknown and the character as text.
        // The line edit's handling therefore sees the letters one at a time, and the search test
        // relies on that for its per-key letter replacement.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // QTest clicks at the widget's centre when no point is given.
    void click(const char *name) { QTest::mouseClick(child<QWidget>(name), Qt::LeftButton); }

    // Owned by the suite and created in SetUpTestSuite.
    static QTemporaryDir *s_settings;
    std::unique_ptr<TQuarvelFrm> frm;
    // One entry per dataset open, appended by the source lambda and cleared in SetUp.
    QList<Fetch> fetches;
};

QTemporaryDir *ScreeningWindow::s_settings = nullptr;

// ---------------------------------------------------------------- controls

TEST_F(ScreeningWindow, IsLaidOutRightToLeftAtItsSize)
{
    // The window's object name and right-to-left direction; its size and the criteria panel width
    // at construction.
    EXPECT_EQ(frm->objectName(), QStringLiteral("QuarvelFrm"));
    EXPECT_EQ(frm->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(frm->size(), QSize(1314, 835));
    EXPECT_EQ(frm->AdvPanel1->width(), 379);
}

TEST_F(ScreeningWindow, StartsWithTheDefaults)
{
    // Expected checked state of each box and radio button at construction.
    const struct {
        const char *name;
        bool checked;
        bool enabled;
    } boxes[] = {
        {"CheckBox1", true, true},  {"CheckBox2", true, true},   {"CheckBox3", true, true},
        {"CheckBox4", true, true},  {"CheckBox5", true, true},   {"CheckBox6", true, true},
        {"CheckBox11", false, true}, {"CheckBox15", false, true}, {"CheckBox7", true, true},
        {"CheckBox8", true, true},  {"CheckBox9", false, true},  {"CheckBox12", false, true},
        {"CheckBox14", false, true}, {"RadioButton1", true, true}, {"RadioButton2", false, true},
        {"RadioButton3", true, true}, {"RadioButton4", false, true}, {"RadioButton5", false, true},
        {"RadioButton6", false, true},
    };
    // ASSERT_NE stops before a missing widget would be dereferenced, since child() only EXPECTs.
    for (const auto &b : boxes) {
        auto *w = child<QAbstractButton>(b.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->isChecked(), b.checked) << b.name;
    }
    // Each spin box's starting value, range and step.
    const struct {
        const char *name;
        int value, min, max, step;
    } spins[] = {
        {"SpinEdit1", 40, 1, 5000, 1}, {"SpinEdit2", 30, 10, 100, 10}, {"SpinEdit3", 10, 1, 10000, 1},
        {"SpinEdit4", 40, 1, 5000, 1}, {"SpinEdit5", 10, 1, 10000, 1},
    };
    for (const auto &s : spins) {
        auto *w = child<QSpinBox>(s.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->value(), s.value) << s.name;
        EXPECT_EQ(w->minimum(), s.min) << s.name;
        EXPECT_EQ(w->maximum(), s.max) << s.name;
        EXPECT_EQ(w->singleStep(), s.step) << s.name;
    }
    // The label shows 200 minus the slider position, so position 150 gives "50 %".
    // PnavBoxAndTrackBar shows the same rule at 0, 200 and 137.
    EXPECT_EQ(child<QSlider>("TrackBar1")->value(), 150);
    EXPECT_EQ(child<QLabel>("Label1")->text(), QStringLiteral("50 %"));
    EXPECT_EQ(child<QComboBox>("ComboBoxEx1")->itemText(0), QStringLiteral("کل صنایع"));
    EXPECT_EQ(child<QLineEdit>("Edit1")->placeholderText(), QStringLiteral("نام نماد برای جستجو"));
    // Label10 is a hot spot carrying a hint. Clicking it resets the criteria (see
    // ResetRestoresTheCriteriaOnly).
    EXPECT_EQ(child<qui::HotSpot>("Label10")->hint(), QStringLiteral("بازنشانی تنظیمات پیش فرض"));
    // These controls are only checked to exist.
    for (const char *name : {"Label11", "Label12", "Label13", "Label14", "Label16", "BitBtn1", "BitBtn3", "DBGrid1"})
        EXPECT_NE(frm->findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
}

// Every lead box starts checked. The first click unchecks it, disabling and unchecking its
// followers. The second click checks it again: the followers are enabled but stay unchecked, so
// the state they lost is not restored.
TEST_F(ScreeningWindow, LeadingBoxesEnableAndClearTheirFollowers)
{
    const struct {
        QCheckBox *lead;
        QList<QCheckBox *> followers;
    } groups[] = {{frm->CheckBox1, {frm->CheckBox2}},
                  {frm->CheckBox3, {frm->CheckBox4}},
                  {frm->CheckBox5, {frm->CheckBox6, frm->CheckBox11}}};
    for (const auto &g : groups) {
        // Followers are checked first so that their clearing can be seen. CheckBox11 starts
        // unchecked.
        for (QCheckBox *f : g.followers)
            f->setChecked(true);
        g.lead->click();
        for (QCheckBox *f : g.followers) {
            EXPECT_FALSE(f->isEnabled()) << f->objectName().toStdString();
            EXPECT_FALSE(f->isChecked()) << f->objectName().toStdString();
        }
        g.lead->click();
        for (QCheckBox *f : g.followers) {
            EXPECT_TRUE(f->isEnabled()) << f->objectName().toStdString();
            EXPECT_FALSE(f->isChecked()) << f->objectName().toStdString();
        }
    }
    // Changing criteria alone never opens the dataset.
    EXPECT_TRUE(fetches.isEmpty()) << "the rules never run the query";
}

// Moves every kind of control away from its default, clicks the reset hot spot, and checks what
// came back and what did not.
TEST_F(ScreeningWindow, ResetRestoresTheCriteriaOnly)
{
    frm->CheckBox1->setChecked(false);
    frm->CheckBox3->setChecked(false);
    frm->CheckBox11->setChecked(false);
    frm->RadioButton2->setChecked(true);
    frm->RadioButton6->setChecked(true);
    for (QSpinBox *s : {frm->SpinEdit1, frm->SpinEdit2, frm->SpinEdit3, frm->SpinEdit4, frm->SpinEdit5})
        s->setValue(70);
    frm->CheckBox9->setChecked(true);
    frm->CheckBox8->setChecked(false);
    frm->CheckBox15->setChecked(true);
    frm->TrackBar1->setValue(20);

    // The whole click path goes through the HotSpot, as a user's click would.
    click("Label10");

    for (QCheckBox *c : {frm->CheckBox1, frm->CheckBox2, frm->CheckBox3, frm->CheckBox4, frm->CheckBox5,
                         frm->CheckBox6})
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    // CheckBox11 is unchecked after reset, matching its construction default.
    EXPECT_FALSE(frm->CheckBox11->isChecked());
    EXPECT_TRUE(frm->RadioButton1->isChecked());
    EXPECT_TRUE(frm->RadioButton3->isChecked());
    EXPECT_EQ(frm->SpinEdit1->value(), 40);
    EXPECT_EQ(frm->SpinEdit2->value(), 30);
    EXPECT_EQ(frm->SpinEdit3->value(), 10);
    EXPECT_EQ(frm->SpinEdit4->value(), 40);
    EXPECT_EQ(frm->SpinEdit5->value(), 10);
    // Markets and P/NAV keep their state; nothing is fetched.
    EXPECT_TRUE(frm->CheckBox9->isChecked());
    EXPECT_FALSE(frm->CheckBox8->isChecked());
    EXPECT_TRUE(frm->CheckBox15->isChecked());
    EXPECT_EQ(frm->TrackBar1->value(), 20);
    EXPECT_TRUE(fetches.isEmpty());
}

// Checking CheckBox15 also checks CheckBox12 and enables CheckBox14. Unchecking CheckBox15 does
// not undo either. Unchecking CheckBox12 is what disables CheckBox14.
TEST_F(ScreeningWindow, PnavBoxAndTrackBar)
{
    frm->CheckBox15->click();
    EXPECT_TRUE(frm->CheckBox12->isChecked());
    EXPECT_TRUE(frm->CheckBox14->isEnabled());
    frm->CheckBox15->click();
    EXPECT_TRUE(frm->CheckBox12->isChecked()) << "unchecking P/NAV leaves the box alone";
    frm->CheckBox12->click();
    EXPECT_FALSE(frm->CheckBox14->isEnabled());

    const struct {
        int position;
        const char *label;
    } cases[] = {{0, "200 %"}, {200, "0 %"}, {137, "63 %"}};
    for (const auto &c : cases) {
        frm->TrackBar1->setValue(c.position);
        EXPECT_EQ(frm->Label1->text().toStdString(), c.label);
    }
}

// ---------------------------------------------------------------- query

TEST_F(ScreeningWindow, ApplySendsTheConditionAndItsPairs)
{
    // Clicking Label14 runs one query, just as Button1Click does in the other tests.
    click("Label14");
    ASSERT_EQ(fetches.size(), 1);
    const Fetch &f = fetches.first();
    // The SQL is built from lines joined by CRLF. With the defaults its first condition compares
    // ttm_tick with the first parameter, and it always ends with the namad ordering.
    EXPECT_TRUE(f.sql.startsWith(QStringLiteral("select * from tessavar\r\nwhere (ttm_tick=:prm1)")))
        << f.sql.toStdString();
    EXPECT_TRUE(f.sql.endsWith(QStringLiteral("\r\norder by namad")));
    // Ten pairs reach the query. Pairs 9 and 10 have empty names because CheckBox11 and CheckBox15
    // start unchecked. The 40 of canslim_percentV equals SpinEdit1's default.
    const QList<QPair<QString, QString>> expected = {
        {"prm1", "1"},           {"prm2", "-1"},         {"prm3", "-2"},         {"prm4", "-3"},
        {"prm5", "-5"},          {"canslim_percentV", "40"}, {"TTM_diff1", "10"}, {"Tadil_diff", "40"},
        {"", ""},                {"", ""}};
    EXPECT_EQ(f.pairs, expected);

    // After the query only the first two names remain; the values stay.
    EXPECT_EQ(method().Pair(1).first, QStringLiteral("prm1"));
    EXPECT_EQ(method().Pair(2).first, QStringLiteral("prm2"));
    for (int n = 3; n <= 10; ++n)
        EXPECT_TRUE(method().Pair(n).first.isEmpty()) << n;
    EXPECT_EQ(method().Pair(8).second, QStringLiteral("40"));

    // With the default criteria, four of the fixture's rows pass: symbols 0, 1, 5 and 6, in namad
    // order.
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(shownSymbols(), (QStringList{fixtureSymbols()[0], fixtureSymbols()[1], fixtureSymbols()[5],
                                           fixtureSymbols()[6]}));
}

// TrackBar1 at 130 is sent as "pnav" = 200 - 130 = 70, a plain number without the " %" the label
// shows. SpinEdit5's 25 goes as "rection_diff" in the ninth pair, and pnav in the tenth.
TEST_F(ScreeningWindow, PnavLimitTravelsAsABareNumber)
{
    frm->CheckBox15->setChecked(true);
    frm->TrackBar1->setValue(130);
    frm->CheckBox11->setChecked(true);
    frm->SpinEdit5->setValue(25);
    frm->Button1Click();
    ASSERT_EQ(fetches.size(), 1);
    EXPECT_EQ(fetches[0].pairs[9], (QPair<QString, QString>("pnav", "70")));
    EXPECT_EQ(fetches[0].pairs[8], (QPair<QString, QString>("rection_diff", "25")));
}

// With CheckBox1, 3 and 5 all off there is no where clause and every pair name is empty. Apply
// also moves the period choice back from RadioButton2 to RadioButton1.
TEST_F(ScreeningWindow, NoCriteriaSendsNoConditionAndChoosesOnePeriod)
{
    frm->RadioButton2->setChecked(true);
    for (QCheckBox *c : {frm->CheckBox1, frm->CheckBox3, frm->CheckBox5})
        c->setChecked(false);
    frm->Button1Click();
    ASSERT_EQ(fetches.size(), 1);
    EXPECT_EQ(fetches[0].sql, QStringLiteral("select * from tessavar\r\norder by namad"));
    for (const auto &pair : fetches[0].pairs)
        EXPECT_TRUE(pair.first.isEmpty());
    EXPECT_TRUE(frm->RadioButton1->isChecked());
}

// With RadioButton2 chosen, SpinEdit2 picks the column named in the first condition. 70 and 100
// name their own columns. 35, which the spin box accepts although its step is 10, is sent as
// tadil_plus_30.
TEST_F(ScreeningWindow, SeveralPeriodsNameOnlyAnAllowedColumn)
{
    frm->RadioButton2->setChecked(true);
    const struct {
        int value;
        const char *column;
    } cases[] = {{70, "tadil_plus_70"}, {100, "tadil_plus_100"}, {35, "tadil_plus_30"}};
    for (const auto &c : cases) {
        frm->SpinEdit2->setValue(c.value);
        frm->Button1Click();
        // Each apply adds one fetch, so the last one belongs to this case.
        EXPECT_TRUE(fetches.last().sql.contains(QLatin1String(c.column) + QStringLiteral("=:prm1")))
            << c.value << " " << fetches.last().sql.toStdString();
    }
}

// The first apply fills the industry list, so index 1 exists. The second apply empties the search
// text, puts the industry back on the first item, and shows the full four rows.
TEST_F(ScreeningWindow, ApplyEmptiesTheSearchAndResetsTheIndustry)
{
    frm->Button1Click();
    frm->ComboBoxEx1->setCurrentIndex(1);
    frm->Edit1->setText(QStringLiteral("ب"));
    frm->Button1Click();
    EXPECT_TRUE(frm->Edit1->text().isEmpty());
    EXPECT_EQ(frm->ComboBoxEx1->currentIndex(), 0);
    EXPECT_EQ(shown(), 4);
}

// ---------------------------------------------------------------- client filter

TEST_F(ScreeningWindow, MarketAndAdjustmentBoxesFilterWithoutAQuery)
{
    // One query loads the table. Every later step only re-runs the client filter, which is why the
    // test ends with one fetch. The steps build on each other, so their order sets each expected
    // count.
    frm->Button1Click();
    const struct {
        const char *name;
        std::function<void(TQuarvelFrm &)> change;
        int rows;
    } steps[] = {
        {"over-the-counter off", [](TQuarvelFrm &f) { f.CheckBox8->click(); }, 2},
        {"base market on", [](TQuarvelFrm &f) { f.CheckBox9->click(); }, 3},
        {"keep non-judgeable", [](TQuarvelFrm &f) { f.CheckBox12->click(); }, 4},
        {"over-the-counter on again", [](TQuarvelFrm &f) { f.CheckBox8->click(); }, 6},
        {"leave out type 5", [](TQuarvelFrm &f) { f.CheckBox14->click(); }, 5},
        {"non-judgeable off: type 5 rule ends", [](TQuarvelFrm &f) { f.CheckBox12->click(); }, 5},
        {"total sales off: read at the next filter switch", [](TQuarvelFrm &f) { f.CheckBox5->click(); }, 5},
        {"base market off: code 0 is in", [](TQuarvelFrm &f) { f.CheckBox9->click(); }, 5},
        {"no market", [](TQuarvelFrm &f) {
             f.CheckBox7->setChecked(false);
             f.CheckBox8->setChecked(false);
             f.CheckBox9->setChecked(false);
         }, 0},
    };
    for (const auto &s : steps) {
        s.change(*frm);
        EXPECT_EQ(shown(), s.rows) << s.name;
        EXPECT_EQ(ds().RecordCount(), s.rows) << s.name;
        // The step is found by its name so that an extra check can be attached to that one step.
        if (QByteArray(s.name).startsWith("base market off")) {
            EXPECT_TRUE(shownSymbols().contains(fixtureSymbols()[4]));
        }
    }
    EXPECT_EQ(fetches.size(), 1);
}

TEST_F(ScreeningWindow, WhileTheTwoDateComparisonShowsItsTotalSalesBoxDecidesTheFilter)
{
    // One apply loads the table. The comparison window then decides or leaves the filter depending
    // on whether it is visible.
    frm->Button1Click();
    const QStringList s = fixtureSymbols();
    TquarvelHistoryFrm history;
    // The global quarvelHistoryFrm points at this stack object and is nulled at the end, before
    // the object is destroyed.
    quarvelHistoryFrm = &history;
    const struct
    {
        const char *name;
        bool showing;
        bool historyBox;   // the comparison window's CheckBox5
        bool screeningBox; // the screening window's CheckBox5
        QStringList rows;
    } cases[] = {
        // The window exists but is not on screen: the screening window's boxes decide.
        {"created, not showing", false, false, true, {s[0], s[1], s[5], s[6]}},
        // Showing: every market and industry, only the adjustment rule of its own box.
        {"showing, total sales checked", true, true, false, {s[0], s[1], s[2], s[3], s[5], s[6]}},
        {"showing, total sales unchecked", true, false, true, s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        history.setVisible(c.showing);
        history.CheckBox5->setChecked(c.historyBox);
        frm->CheckBox5->setChecked(c.screeningBox);
        // Switching the filter off and on makes it re-read the boxes, since a CheckBox5 change
        // alone is only read at the next filter switch (see the step "total sales off" in the
        // previous test).
        ds().SetFiltered(false);
        ds().SetFiltered(true);
        EXPECT_EQ(shownSymbols(), c.rows);
    }
    history.hide();
    quarvelHistoryFrm = nullptr;
}

// The industry list holds the first-item entry, then each industry from the shown rows once, in
// the order the rows first show it.
TEST_F(ScreeningWindow, IndustryListKeepsTheFirstOfEachInRowOrder)
{
    frm->Button1Click();
    QStringList items;
    for (int i = 0; i < frm->ComboBoxEx1->count(); ++i)
        items << frm->ComboBoxEx1->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("کل صنایع"), QStringLiteral("سيمان"), QStringLiteral("خودرو")}));

    // A company without an industry stays whatever the choice, and adds an empty item.
    frm->CheckBox12->click();
    EXPECT_EQ(frm->ComboBoxEx1->count(), 4);
    EXPECT_EQ(frm->ComboBoxEx1->itemText(3), QString());
    frm->ComboBoxEx1->setCurrentIndex(2);
    EXPECT_EQ(shownSymbols(), (QStringList{fixtureSymbols()[1], fixtureSymbols()[3]}));
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(ds().RecNo(), 1);
    EXPECT_EQ(frm->DBGrid1->selectionModel()->selectedRows().size(), 1);
}

// The source keeps the fixture's columns but no rows. The count label reads "0" and only the first
// industry item remains.
TEST_F(ScreeningWindow, EmptyResultShowsZeroAndOnlyTheFirstIndustryItem)
{
    ds().SetSource([] {
        qdata::ResultSet rs = fixtureResult();
        rs.rows.clear();
        return rs;
    });
    frm->Button1Click();
    EXPECT_EQ(frm->Label5->text(), QStringLiteral("0"));
    EXPECT_EQ(frm->ComboBoxEx1->count(), 1);
}

// For the kaf row: canslim_tick_calc is null, ttm_tick_calc holds the mark, nav_calc keeps "12.5"
// while nav_calc2 is 0, and pnav_calc shows "_". For symbol 0 the canslim tick is marked and
// type_calc has its text.
TEST_F(ScreeningWindow, BadValuesLeaveTheirMarksAndTheTableLoads)
{
    frm->Button1Click();
    const int f = rowOf(symbolWithKaf());
    ASSERT_GE(f, 0);
    EXPECT_TRUE(ds().ValueAt(f, ds().FieldIndex(u"canslim_tick_calc")).isNull());
    EXPECT_EQ(cell(f, "ttm_tick_calc"), kMark);
    EXPECT_EQ(cell(f, "nav_calc"), QStringLiteral("12.5"));
    EXPECT_EQ(ds().ValueAt(f, ds().FieldIndex(u"nav_calc2")).toInt(), 0);
    EXPECT_EQ(cell(f, "pnav_calc"), QStringLiteral("_"));
    const int a = rowOf(fixtureSymbols()[0]);
    EXPECT_EQ(cell(a, "canslim_tick_calc"), kMark);
    EXPECT_EQ(cell(a, "type_calc"), QStringLiteral("تولیدی"));
}

// Marks are computed when the data loads, with the settings of that apply. Moving SpinEdit2 from
// 70 to 40 changes row 0's tadil_plus_calc only after the next Button1Click.
TEST_F(ScreeningWindow, MarksFollowTheSettingsOfTheFetch)
{
    frm->RadioButton2->setChecked(true);
    frm->SpinEdit2->setValue(70);
    frm->CheckBox6->setChecked(false); // the column is read, not queried
    frm->Button1Click();
    EXPECT_EQ(cell(0, "tadil_plus_calc"), kMark) << "tadil_plus_70 is 1 in the fixture";
    frm->SpinEdit2->setValue(40);
    EXPECT_EQ(cell(0, "tadil_plus_calc"), kMark) << "a threshold change shows after the next apply";
    frm->Button1Click();
    EXPECT_EQ(cell(0, "tadil_plus_calc"), QString());
}

// ---------------------------------------------------------------- grid

TEST_F(ScreeningWindow, GridColumnsTitlesAndWidths)
{
    // The grid model has 16 columns. Each entry gives the column, the dataset field it shows, its
    // title and its width. Width 0 means hidden, and an empty field name means the model maps the
    // column to no field (-1).
    qdata::DataSetModel *m = frm->gridModel();
    ASSERT_EQ(m->columnCount(), 16);
    const struct {
        int column;
        const char *field;
        const char *title;
        int width;
    } cols[] = {
        {0, "", "ردیف", 30},        {1, "", "", 13},
        {2, "namad", "نماد", 83},   {3, "type_calc", "نوع شرکت", 0},
        {4, "ttm_tick_calc", "رشد روند سود آوری", 82},
        {9, "tadil_diff_calc", "%", 36},
        {12, "rection_diff_calc", "%", 37},
        {13, "", "", 0},           {15, "pnav_calc", "P/NAV %", 50},
    };
    for (const auto &c : cols) {
        EXPECT_EQ(m->headerData(c.column, Qt::Horizontal).toString().toStdString(), c.title) << c.column;
        // Hidden columns are checked by isColumnHidden; only visible ones have their width
        // compared.
        EXPECT_EQ(frm->DBGrid1->isColumnHidden(c.column), c.width == 0) << c.column;
        if (c.width) {
            EXPECT_EQ(frm->DBGrid1->columnWidth(c.column), c.width) << c.column;
        }
        const int field = m->fieldIndex(c.column);
        const int expected = *c.field ? ds().FieldIndex(QLatin1String(c.field)) : -1;
        EXPECT_EQ(field, expected) << c.column;
    }
    EXPECT_EQ(frm->DBGrid1->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(frm->DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Showing applies once. Each title click then sorts on the client, so the fetch count never
// changes. Each case starts from the order the previous one left, so a click on column 0 or 1
// keeps the column 12 order.
TEST_F(ScreeningWindow, TitleClicksSortNumericallyWhereTheColumnIsANumber)
{
    frm->show();
    QCoreApplication::processEvents();
    frm->Timer1->stop();
    const qsizetype queries = fetches.size();
    const QStringList s = fixtureSymbols();
    const struct {
        int column;
        QStringList order;
    } cases[] = {
        {9, {s[1], s[5], s[0], s[6]}},   // 9, 55, 100, 200
        {14, {s[1], s[5], s[0], s[6]}},  // none, 12.5 (not an integer), 900, 2500
        {15, {s[1], s[5], s[6], s[0]}},  // none, "_", 35, 60
        {12, {s[1], s[0], s[5], s[6]}},  // -3.5, 5, 30, 40
        {0, {s[1], s[0], s[5], s[6]}},   // row numbers: no change
        {1, {s[1], s[0], s[5], s[6]}},   // watch mark: no change
        {2, {s[0], s[1], s[5], s[6]}},   // symbol
    };
    for (const auto &c : cases) {
        QHeaderView *header = frm->DBGrid1->horizontalHeader();
        // Scans the header left to right for the first pixel of the column. In the right-to-left
        // layout visual positions run opposite to logical indexes, so a sum of section widths
        // would not find it.
        int x = 0;
        while (x < header->viewport()->width() && header->logicalIndexAt(x) != c.column)
            ++x;
        ASSERT_LT(x, header->viewport()->width()) << c.column;
        // The middle of the title, away from the resize handles at its edges.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x + header->sectionSize(c.column) / 2, 5));
        EXPECT_EQ(shownSymbols(), c.order) << c.column;
    }
    EXPECT_EQ(fetches.size(), queries);
    frm->hide();
}

TEST_F(ScreeningWindow, SearchUsesTheArabicLettersAndLocatesByPrefix)
{
    // The search only works on an open dataset, hence the apply first.
    frm->Button1Click();
    // Persian keheh typed; the stored symbol has the Arabic kaf.
    type(frm->Edit1, QStringLiteral("\u06A9\u0627"));
    // Each typed U+06A9 is replaced in the text by U+0643, the cursor stays after the last letter,
    // and the current record moves to the first symbol beginning with that prefix.
    EXPECT_EQ(frm->Edit1->text(), QStringLiteral("\u0643\u0627"));
    EXPECT_EQ(frm->Edit1->cursorPosition(), 2);
    EXPECT_EQ(cell(ds().CurrentRow(), "namad"), symbolWithKaf());

    frm->Edit1->clear();
    // U+06CC typed becomes U+064A and locates fixture symbol 6.
    type(frm->Edit1, QStringLiteral("\u06CC"));
    EXPECT_EQ(frm->Edit1->text(), QStringLiteral("\u064A"));
    EXPECT_EQ(cell(ds().CurrentRow(), "namad"), fixtureSymbols()[6]);
}

// With the dataset closed, the keypress is left as typed: no letter is replaced.
TEST_F(ScreeningWindow, SearchWaitsForAnOpenDataset)
{
    type(frm->Edit1, QStringLiteral("\u06A9"));
    EXPECT_EQ(frm->Edit1->text(), QStringLiteral("\u06A9"));
}

TEST_F(ScreeningWindow, SelectAllSelectsEveryShownRow)
{
    // PopupMenu1 has a single action. Triggering it selects all four shown rows, leaves the
    // current record on 1 and does not leave the dataset's controls disabled.
    frm->Button1Click();
    QMenu *menu = frm->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("انتخاب همه نمادها"));
    menu->actions().first()->trigger();
    EXPECT_EQ(frm->DBGrid1->selectionModel()->selectedRows().size(), 4);
    EXPECT_EQ(ds().RecNo(), 1);
    EXPECT_FALSE(ds().ControlsDisabled());
}

// Thirty clicks each way are more than enough to reach MaxGridFont and MinGridFont. zoomSteps
// counts net steps from the starting size, so after zooming out it is MinGridFont - start and can
// be negative.
TEST_F(ScreeningWindow, ZoomStaysWithinItsLimitsAndCountsTheStepsTaken)
{
    const int start = frm->DBGrid1->font().pointSize();
    for (int i = 0; i < 30; ++i)
        click("BitBtn1");
    // Clicks past the limit neither grow the font nor the step count.
    EXPECT_EQ(frm->DBGrid1->font().pointSize(), TQuarvelFrm::MaxGridFont);
    EXPECT_EQ(frm->zoomSteps(), TQuarvelFrm::MaxGridFont - start);
    for (int i = 0; i < 30; ++i)
        click("BitBtn3");
    EXPECT_EQ(frm->DBGrid1->font().pointSize(), TQuarvelFrm::MinGridFont);
    EXPECT_EQ(frm->zoomSteps(), TQuarvelFrm::MinGridFont - start);
    // Titles keep their size.
    EXPECT_EQ(frm->DBGrid1->horizontalHeader()->font().pointSize(), 9);
}

// BitBtn1 takes the rounded half of the strip and BitBtn3 starts right below it. For example, a
// 51-pixel strip gives BitBtn1 qRound(25.5) = 26. The split holds after a resize has made the
// strip shorter.
TEST_F(ScreeningWindow, ZoomButtonsShareTheStrip)
{
    frm->show();
    QCoreApplication::processEvents();
    const int strip = frm->BitBtn1->height() + frm->BitBtn3->height();
    EXPECT_EQ(frm->BitBtn1->height(), qRound(strip / 2.0));
    EXPECT_EQ(frm->BitBtn3->y(), frm->BitBtn1->height());
    frm->resize(1000, 600);
    QCoreApplication::processEvents();
    const int smaller = frm->BitBtn1->height() + frm->BitBtn3->height();
    EXPECT_LT(smaller, strip);
    EXPECT_EQ(frm->BitBtn1->height(), qRound(smaller / 2.0));
    frm->hide();
}

// GridClickIsOnTitle reads the global cursor position: it is true over the header and false over
// the rows' viewport.
TEST_F(ScreeningWindow, TitleRowIsRecognisedUnderThePointer)
{
    frm->show();
    QCoreApplication::processEvents();
    QHeaderView *header = frm->DBGrid1->horizontalHeader();
    QCursor::setPos(header->mapToGlobal(QPoint(40, header->height() / 2)));
    EXPECT_TRUE(frm->GridClickIsOnTitle());
    QCursor::setPos(frm->DBGrid1->viewport()->mapToGlobal(QPoint(40, 5)));
    EXPECT_FALSE(frm->GridClickIsOnTitle());
    frm->hide();
}

TEST_F(ScreeningWindow, RowNumbersAndWatchMarksFollowTheView)
{
    // The test builds its own delegate with a default Layout. Its watch-list getter captures
    // `namads` by reference, so a later change to the string changes its answer.
    frm->Button1Click();
    const QStringList s = fixtureSymbols();
    QString namads = QStringLiteral(",") + s[5] + QStringLiteral(",");
    TessavarGridDelegate::Layout layout;
    TessavarGridDelegate delegate(layout, [] { return ds().CurrentRow(); }, [&namads] { return namads; });
    qdata::DataSetModel *m = frm->gridModel();
    QStyleOptionViewItem option;

    // Sorting by column 9 gives the order B, F, A, G. Row numbers count view positions 1 to 4, not
    // record identities, and the "!" falls on row 1, which holds fixture symbol 5.
    frm->titleClick(9); // B, F, A, G
    const QStringList numbers = {"1", "2", "3", "4"};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(delegate.lookOf(option, m->index(r, 0)).text, numbers[r]);
        EXPECT_EQ(delegate.lookOf(option, m->index(r, 1)).text, r == 1 ? QStringLiteral("!") : QString()) << r;
    }
    // A symbol that only begins like a member is not one.
    namads = QStringLiteral(",") + s[5].left(2) + QStringLiteral(",");
    EXPECT_TRUE(delegate.lookOf(option, m->index(1, 1)).text.isEmpty());

    // RecNo is 1-based: record 3 is model row 2, and that row alone is highlighted. A row whose
    // option carries the selected state is also highlighted.
    ds().SetRecNo(3);
    EXPECT_TRUE(delegate.lookOf(option, m->index(2, 5)).highlighted);
    EXPECT_FALSE(delegate.lookOf(option, m->index(1, 5)).highlighted);
    option.state |= QStyle::State_Selected;
    EXPECT_TRUE(delegate.lookOf(option, m->index(1, 5)).highlighted);
    // The window's own delegate puts the "%" columns on the button face.
    for (int column = 0; column < m->columnCount(); ++column)
        EXPECT_EQ(frm->gridDelegate()->lookOf(QStyleOptionViewItem(), m->index(0, column)).shaded,
                  column == 9 || column == 12)
            << column;
}

// Counts pixels of a cell in a colour family.
int countPixels(const QImage &image, const QRect &rect, const std::function<bool(QColor)> &test)
{
    // Walks the rect's pixels, bounds included. Pixels outside the image are skipped, so a cell
    // that is partly out of the viewport cannot be read past the grabbed image.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (rect.contains(x, y) && image.rect().contains(x, y) && test(image.pixelColor(x, y)))
                ++n;
    return n;
}

// Loose colour families. A drawn check counts as green and a cross as red, whatever the
// anti-aliasing leaves at their edges.
bool isGreen(QColor c) { return c.green() > 90 && c.red() < 80 && c.blue() < 80; }
bool isRed(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
// Within 5 of each channel of #a6caf0, the current row's background.
bool isSkyBlue(QColor c) { return qAbs(c.red() - 0xa6) < 6 && qAbs(c.green() - 0xca) < 6 && qAbs(c.blue() - 0xf0) < 6; }

TEST_F(ScreeningWindow, DrawsChecksCrossesAndTheCurrentRowOnSkyBlue)
{
    // Showing runs the first apply, which is where the rows come from. SetRecNo(1) makes the first
    // row current.
    frm->show();
    QCoreApplication::processEvents();
    frm->Timer1->stop();
    const QStringList s = fixtureSymbols();
    const int f = rowOf(symbolWithKaf());
    ASSERT_GE(f, 0);
    ds().SetRecNo(1);
    QCoreApplication::processEvents();
    const QImage image = frm->DBGrid1->viewport()->grab().toImage();
    auto rect = [&](int row, int column) { return frm->DBGrid1->visualRect(frm->gridModel()->index(row, column)); };

    // Row of F: a check in the TTM column, a cross in the quarterly column.
    EXPECT_GT(countPixels(image, rect(f, 4), isGreen), 4);
    EXPECT_EQ(countPixels(image, rect(f, 4), isRed), 0);
    EXPECT_GT(countPixels(image, rect(f, 6), isRed), 4);
    EXPECT_EQ(countPixels(image, rect(f, 6), isGreen), 0);
    // "ندارد" and numbers are text: neither mark.
    EXPECT_EQ(countPixels(image, rect(f, 9), isRed) + countPixels(image, rect(f, 9), isGreen), 0);
    // The current row (the first) on sky blue, the others not.
    EXPECT_GT(countPixels(image, rect(0, 2), isSkyBlue), rect(0, 2).width() * rect(0, 2).height() / 3);
    EXPECT_EQ(countPixels(image, rect(f, 2), isSkyBlue), 0);
    frm->hide();
}

TEST_F(ScreeningWindow, ThePercentColumnsStandOnTheButtonFace)
{
    frm->show();
    QCoreApplication::processEvents();
    frm->Timer1->stop();
    ds().SetRecNo(1);
    QCoreApplication::processEvents();
    const QImage image = frm->DBGrid1->viewport()->grab().toImage();
    // If the button face and base colours were equal, the counts below could not tell the shaded
    // columns from the others, so the test stops there.
    const QColor face = frm->DBGrid1->palette().color(QPalette::Button);
    ASSERT_NE(face, frm->DBGrid1->palette().color(QPalette::Base));
    auto rect = [&](int row, int column) { return frm->DBGrid1->visualRect(frm->gridModel()->index(row, column)); };
    auto isFace = [&face](QColor c) { return c == face; };
    ASSERT_GT(ds().RecordCount(), 2);
    // Row 0 is the current row (sky blue); the others show the columns' own colours.
    for (int row = 1; row < ds().RecordCount(); ++row) {
        SCOPED_TRACE(row);
        for (int column : {9, 12}) {
            const QRect r = rect(row, column);
            // Columns 9 and 12 are more than half face colour; the symbol column and the tick
            // columns 8 and 10 are under a twentieth.
            EXPECT_GT(countPixels(image, r, isFace), r.width() * r.height() / 2) << column;
        }
        for (int column : {2, 8, 10}) { // the symbol and the tick columns beside them
            const QRect r = rect(row, column);
            EXPECT_LT(countPixels(image, r, isFace), r.width() * r.height() / 20) << column;
        }
    }
    frm->hide();
}

// The grid keeps each drawn cell and copies it when the cell shows the same
// look again. After every change that could leave a kept cell stale (a value
// that differs on reload, the font, a column's width, the current row), the
// grid must show exactly what it shows when every cell is drawn afresh.
TEST_F(ScreeningWindow, KeptCellsFollowValuesFontWidthsAndTheCurrentRow)
{
    frm->show();
    QCoreApplication::processEvents();
    frm->Timer1->stop();
    TessavarGridDelegate *delegate = frm->gridDelegate();
    QWidget *viewport = frm->DBGrid1->viewport();
    // Each check grabs the viewport once with the cache on and once with it off, and compares the
    // two. grabWith always turns the cache back on, so later steps start cached.
    ASSERT_TRUE(delegate->cellCacheEnabled());
    auto grabWith = [&](bool cache) {
        delegate->setCellCacheEnabled(cache);
        QImage image = viewport->grab().toImage();
        delegate->setCellCacheEnabled(true);
        return image;
    };
    auto sameAsAfresh = [&](const char *step) {
        SCOPED_TRACE(step);
        const QImage kept = grabWith(true);
        const QImage afresh = grabWith(false);
        EXPECT_EQ(kept, afresh);
        return kept;
    };

    // A second drawing of the same cells copies them all but the focused one.
    const QImage first = sameAsAfresh("first drawing");
    const quint64 drawn = delegate->cellsDrawn();
    EXPECT_EQ(grabWith(true), first);
    // The second drawing copies every kept cell; at most one cell, the focused one, is drawn anew.
    EXPECT_LE(delegate->cellsDrawn() - drawn, 1u);
    EXPECT_GT(delegate->cachedCells(), 0);

    // A reload in which the first shown row's total-sales percentage differs:
    // its text and its mark change in the same cells.
    const int row = 1; // not the current row
    const QString namad = ds().TextAt(row, ds().FieldIndex(u"namad"));
    const QString before = cell(row, "tadil_diff_calc");
    // Column 15 of the fixture's raw rows. The source matches the row by its first column, which
    // holds the symbol text.
    const int diffColumn = 15; // tadil_diff in the fixture's columns
    ds().SetSource([namad] {
        qdata::ResultSet r = fixtureResult();
        for (qsizetype i = 0; i < r.rows.size(); ++i) {
            if (r.rows[i].at(0).toString() == namad)
                r.rows[i][diffColumn] = QStringLiteral("12.34");
        }
        return r;
    });
    frm->Button1Click();
    ASSERT_EQ(ds().TextAt(row, ds().FieldIndex(u"namad")), namad);
    ASSERT_EQ(cell(row, "tadil_diff_calc"), QStringLiteral("12.34"));
    ASSERT_NE(before, QStringLiteral("12.34"));
    // The apply reloads the data, so record 1 is made current again to keep the test's row
    // non-current.
    ds().SetRecNo(1);
    QCoreApplication::processEvents();
    const QImage reloaded = sameAsAfresh("value changed on reload");
    // Column 9 of the changed row must differ from the first drawing; otherwise a stale kept cell
    // could pass as well as a correct redraw.
    const QRect changed = frm->DBGrid1->visualRect(frm->gridModel()->index(row, 9));
    EXPECT_NE(reloaded.copy(changed), first.copy(changed));

    // The font: one zoom step.
    frm->BitBtn1Click();
    QCoreApplication::processEvents();
    const QImage zoomed = sameAsAfresh("font changed");
    EXPECT_NE(zoomed, reloaded);

    // A column made wider, and one narrower.
    frm->DBGrid1->setColumnWidth(9, frm->DBGrid1->columnWidth(9) + 25);
    frm->DBGrid1->setColumnWidth(2, frm->DBGrid1->columnWidth(2) - 20);
    QCoreApplication::processEvents();
    EXPECT_NE(sameAsAfresh("columns resized"), zoomed);

    // The current row moves: bold on sky blue leaves one row for another.
    ds().SetRecNo(3);
    QCoreApplication::processEvents();
    sameAsAfresh("current row moved");
    frm->hide();
}

// The title row keeps each drawn section and copies it while its look stays
// the same; after a reload, a zoom step, a column resize, a sort by a column
// and a change of the data path's titles it must show what it shows when every
// section is drawn afresh.
TEST_F(ScreeningWindow, KeptTitlesFollowFontWidthsAndSort)
{
    frm->show();
    QCoreApplication::processEvents();
    frm->Timer1->stop();
    auto *header = qobject_cast<TessavarHeaderView *>(frm->DBGrid1->horizontalHeader());
    ASSERT_NE(header, nullptr);
    // Same method as the cell test, on the header: cached against uncached, with the cache always
    // turned back on.
    ASSERT_TRUE(header->sectionCacheEnabled());
    auto grabWith = [&](bool cache) {
        header->setSectionCacheEnabled(cache);
        QImage image = header->viewport()->grab().toImage();
        header->setSectionCacheEnabled(true);
        return image;
    };
    auto sameAsAfresh = [&](const char *step) {
        SCOPED_TRACE(step);
        const QImage kept = grabWith(true);
        EXPECT_EQ(kept, grabWith(false));
        return kept;
    };

    const QImage first = sameAsAfresh("first drawing");
    // A second drawing copies every section.
    const quint64 drawn = header->sectionsDrawn();
    EXPECT_EQ(grabWith(true), first);
    // The second drawing draws no section at all.
    EXPECT_EQ(header->sectionsDrawn(), drawn);

    frm->Button1Click();
    QCoreApplication::processEvents();
    // A reload leaves the titles as they were, so the image equals the first.
    EXPECT_EQ(sameAsAfresh("reloaded"), first);

    frm->BitBtn1Click();
    QCoreApplication::processEvents();
    sameAsAfresh("zoom step");
    // The grid's zoom does not change the title font (see ZoomStaysWithinItsLimits), so the font
    // is grown here directly to get a real change.
    QFont font = header->font();
    font.setPointSizeF(font.pointSizeF() + 2);
    header->setFont(font);
    QCoreApplication::processEvents();
    const QImage zoomed = sameAsAfresh("font changed");
    EXPECT_NE(zoomed, first);

    header->resizeSection(9, header->sectionSize(9) + 25);
    header->resizeSection(3, header->sectionSize(3) - 10);
    QCoreApplication::processEvents();
    const QImage resized = sameAsAfresh("columns resized");
    EXPECT_NE(resized, zoomed);

    // The sort indicator is turned off again afterwards so that the later steps start without it.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(4, Qt::DescendingOrder);
    QCoreApplication::processEvents();
    EXPECT_NE(sameAsAfresh("sort indicator"), resized);
    header->setSortIndicatorShown(false);

    // Other colours, and a font of the same size in another weight.
    QPalette palette = header->palette();
    palette.setColor(QPalette::Button, QColor(0xe8, 0xd8, 0xb0));
    palette.setColor(QPalette::ButtonText, QColor(0x60, 0x10, 0x10));
    header->setPalette(palette);
    QCoreApplication::processEvents();
    const QImage coloured = sameAsAfresh("palette changed");
    EXPECT_NE(coloured, resized);
    font.setBold(!font.bold());
    header->setFont(font);
    QCoreApplication::processEvents();
    EXPECT_NE(sameAsAfresh("font weight changed"), coloured);

    // Another title in one section.
    auto *model = frm->gridModel();
    QList<qdata::DataSetModel::Column> columns = model->columns();
    ASSERT_GT(columns.size(), 5);
    // A new column list from the model with one title changed; the image must differ from the
    // earlier resized one.
    columns[5].title = QStringLiteral("عنوان دیگر");
    model->setColumns(columns);
    QCoreApplication::processEvents();
    EXPECT_NE(sameAsAfresh("title changed"), resized);
    frm->hide();
}

TEST_F(ScreeningWindow, OwnGridLinesLieWhereTheTableViewStrokesThem)
{
    frm->show();
    QCoreApplication::processEvents();
    frm->Timer1->stop();
    auto *view = qobject_cast<TessavarGridView *>(frm->DBGrid1);
    ASSERT_NE(view, nullptr);
    // Renders the viewport with the grid's own line drawing and with the table view's, over
    // magenta, and compares them. Parts are tested too: a full row strip and two disjoint
    // rectangles, as partial updates would paint.
    ASSERT_TRUE(view->ownGridLines());
    QWidget *viewport = view->viewport();
    // The whole viewport, and parts of it (a row's update, a strip across columns).
    auto render = [&](bool own, const QRegion &part) {
        view->setOwnGridLines(own);
        QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        viewport->render(&image, QPoint(), part);
        // The own drawing is turned back on after each render, so each step starts from the normal
        // state.
        view->setOwnGridLines(true);
        return image;
    };
    auto expectSame = [&](const char *step) {
        SCOPED_TRACE(step);
        const QRect all = viewport->rect();
        const QRegion parts[] = {
            QRegion(all),
            QRegion(QRect(0, view->rowViewportPosition(1), all.width(), view->rowHeight(1))),
            QRegion(QRect(all.width() / 3, 5, all.width() / 4, all.height() / 2))
                + QRegion(QRect(7, all.height() / 2 + 9, 40, 30)),
        };
        for (const QRegion &part : parts)
            EXPECT_EQ(render(true, part), render(false, part));
    };

    expectSame("as shown");
    frm->BitBtn1Click();
    QCoreApplication::processEvents();
    expectSame("font one step larger");
    view->setColumnWidth(9, view->columnWidth(9) + 31);
    view->setColumnHidden(5, true);
    QCoreApplication::processEvents();
    expectSame("a column wider, one hidden");
    // At 500 by 300 the window needs scroll bars. Scrolling halfway across and one row down puts
    // lines at offsets the unscrolled view never drew.
    frm->resize(500, 300); // scroll bars: some columns and rows out of sight
    QCoreApplication::processEvents();
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
    view->verticalScrollBar()->setValue(1);
    QCoreApplication::processEvents();
    expectSame("scrolled both ways");
    view->setLayoutDirection(Qt::LeftToRight);
    QCoreApplication::processEvents();
    expectSame("left to right");
    frm->hide();
}

// The grid draws its cells in one pass of its delegate, copying a look drawn
// before without the view's row panel under it. On a fixture with every kind
// of cell (checks, crosses for empty and null values, negative numbers,
// Persian and Latin texts, row numbers, watch marks, the shaded columns, the
// current, focused and selected rows) it must show, pixel for pixel, what the
// table view's own drawing of the same cells shows, in whole and in parts,
// and keep doing so after every change a kept look could outlive.
TEST_F(ScreeningWindow, OwnCellsAreDrawnAsTheTableViewDrawsThem)
{
    const QStringList s = fixtureSymbols();
    // Latin texts beside the Persian ones; `diff` the total-sales percentage of `namad`.
    auto source = [](const QString &latinSymbol, const QString &namad, const QString &diff) {
        return [latinSymbol, namad, diff] {
            qdata::ResultSet r = fixtureResult();
            const int industry = int(r.columns.size()) - 6;
            r.rows[2][industry] = QStringLiteral("Petro Chemicals");
            r.rows[4][0] = latinSymbol;
            for (qsizetype i = 0; i < r.rows.size(); ++i) {
                if (r.rows[i].at(0).toString() == namad)
                    r.rows[i][15] = diff; // tadil_diff
            }
            return r;
        };
    };
    ds().SetSource(source(QStringLiteral("SITA"), s[0], QStringLiteral("-7.25")));
    TessavarGridView *view = shownGridOnThirdRow();
    ASSERT_NE(view, nullptr);
    // Like the grid-line test: cells drawn by the grid against cells drawn by the table view,
    // whole and in parts, over magenta.
    ASSERT_TRUE(view->ownCells());
    TessavarGridDelegate *delegate = frm->gridDelegate();
    QWidget *viewport = view->viewport();
    auto render = [&](bool own, const QRegion &part) {
        view->setOwnCells(own);
        QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        viewport->render(&image, QPoint(), part);
        view->setOwnCells(true);
        return image;
    };
    auto expectSame = [&](const char *step) {
        SCOPED_TRACE(step);
        const QRect all = viewport->rect();
        const QRegion parts[] = {
            QRegion(all),
            QRegion(QRect(0, view->rowViewportPosition(2), all.width(), view->rowHeight(2))),
            QRegion(QRect(all.width() / 3, 5, all.width() / 4, all.height() / 2))
                + QRegion(QRect(7, all.height() / 2 + 9, 40, 30))
                + QRegion(QRect(all.width() / 2, 3, 60, view->rowHeight(0) * 3)),
        };
        for (const QRegion &part : parts)
            EXPECT_EQ(render(true, part), render(false, part));
        // The full image with the grid's own cells, for comparing later steps.
        return render(true, QRegion(all));
    };

    const QImage first = expectSame("current row, with focus");
    EXPECT_GT(delegate->keptLooks(), 0); // the pass did draw
    // Drawn again: every look is copied, only the focused cell is drawn anew.
    const quint64 drawn = delegate->cellsDrawn();
    EXPECT_EQ(render(true, QRegion(viewport->rect())), first);
    // The repeat copies every look; at most the focused cell is drawn again.
    EXPECT_LE(delegate->cellsDrawn() - drawn, 1u);

    const int rows = ds().RecordCount();
    ASSERT_GE(rows, 4);
    // Selects the last two rows so that selected drawing enters the comparison.
    view->selectionModel()->select(QItemSelection(frm->gridModel()->index(rows - 2, 0),
                                                  frm->gridModel()->index(rows - 1, 0)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
    EXPECT_NE(expectSame("rows selected"), first);

    // A reload with other values in the same cells.
    const int row = 0;
    const QString namad = ds().TextAt(row, ds().FieldIndex(u"namad"));
    // The rectangle and image are taken before the reload, since a reload could move the row.
    const QRect changed = view->visualRect(frm->gridModel()->index(row, 9));
    const QImage before = render(true, QRegion(viewport->rect()));
    ds().SetSource(source(QStringLiteral("ZXY"), namad, QStringLiteral("12.34")));
    frm->Button1Click();
    ASSERT_EQ(cell(row, "tadil_diff_calc"), QStringLiteral("12.34"));
    // After the reload the second record is made current again, as before it.
    ds().SetRecNo(2);
    QCoreApplication::processEvents();
    const QImage reloaded = expectSame("values changed on reload");
    EXPECT_NE(reloaded.copy(changed), before.copy(changed));

    // The watch list's symbols marked "!" (a delegate that reads a list).
    TessavarGridDelegate::Layout layout;
    layout.namadColumn = 2;
    layout.shadedColumns = {9, 12};
    const QString namads = QStringLiteral(",") + s[5] + QStringLiteral(",") + s[0] + QStringLiteral(",");
    // A delegate with a watch list of symbols 5 and 0 and the window's shaded columns. It lives on
    // the stack, so the window's delegate is put back before the scope ends.
    TessavarGridDelegate watching(layout, [] { return ds().CurrentRow(); }, [namads] { return namads; });
    view->setItemDelegate(&watching);
    QCoreApplication::processEvents();
    EXPECT_NE(expectSame("watch marks"), reloaded);
    EXPECT_GT(watching.keptLooks(), 0);
    view->setItemDelegate(delegate);
    QCoreApplication::processEvents();

    frm->BitBtn1Click();
    QCoreApplication::processEvents();
    const QImage zoomed = expectSame("font one step larger");
    EXPECT_NE(zoomed, reloaded);

    view->setColumnWidth(9, view->columnWidth(9) + 31);
    view->setColumnHidden(5, true);
    QCoreApplication::processEvents();
    expectSame("a column wider, one hidden");
    // Marks whose strokes leave their narrow cells, drawn in place.
    const int markWidth = view->columnWidth(6);
    // Column 6 at 9 pixels is narrower than its marks' strokes, so they are drawn in place instead
    // of copied. The width is restored afterwards.
    view->setColumnWidth(6, 9);
    QCoreApplication::processEvents();
    expectSame("marks drawn in place");
    view->setColumnWidth(6, markWidth);

    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, QColor(0xf4, 0xf0, 0xe0));
    palette.setColor(QPalette::Text, QColor(0x20, 0x30, 0x90));
    view->setPalette(palette);
    QCoreApplication::processEvents();
    const QImage coloured = expectSame("another palette");
    EXPECT_NE(coloured, zoomed);

    // The disabled state changes colours; the view is enabled again after the comparison.
    view->setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_NE(expectSame("disabled"), coloured);
    view->setEnabled(true);

    frm->resize(500, 300); // scroll bars: some columns and rows out of sight
    QCoreApplication::processEvents();
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
    view->verticalScrollBar()->setValue(1);
    QCoreApplication::processEvents();
    expectSame("scrolled both ways");
    view->setLayoutDirection(Qt::LeftToRight);
    QCoreApplication::processEvents();
    expectSame("left to right");
    frm->hide();
}

// The grid fills its viewport's background itself, only where its copied
// looks and lines leave pixels uncovered, instead of letting the widget fill
// it all under the cells first. Rendered over two different colours (so that
// a pixel left unpainted shows), whole and in parts, it must give what the
// widget's own fill gives, in every state that moves what is uncovered: the
// focused cell drawn in place, selected rows, fewer rows than the viewport
// holds, a hidden and a wider column, a translucent line colour, no lines,
// scrolled, left to right; a background the view cannot fill as the widget
// does is left to the widget.
TEST_F(ScreeningWindow, TheGridFillsItsBackgroundAsTheWidgetDoes)
{
    TessavarGridView *view = shownGridOnThirdRow();
    ASSERT_NE(view, nullptr);
    // The viewport must be marked opaque, so the widget does not fill under the cells; the grid
    // fills only what its cells and lines leave uncovered.
    ASSERT_TRUE(view->ownBackground());
    QWidget *viewport = view->viewport();
    EXPECT_TRUE(viewport->testAttribute(Qt::WA_OpaquePaintEvent));
    // The rows end above the viewport's bottom: the rest is background.
    ASSERT_LT(view->rowViewportPosition(ds().RecordCount() - 1) + view->rowHeight(0), viewport->height());

    auto render = [&](bool own, const QRegion &part, QColor under) {
        view->setOwnBackground(own);
        QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        // Each render starts from magenta or green. A pixel left unpainted keeps that colour, so
        // the own and widget renders can only match if both paint it.
        image.fill(under);
        viewport->render(&image, QPoint(), part);
        view->setOwnBackground(true);
        return image;
    };
    auto expectSame = [&](const char *step) {
        SCOPED_TRACE(step);
        const QRect all = viewport->rect();
        const int lastRow = ds().RecordCount() - 1;
        const QRegion parts[] = {
            QRegion(all),
            QRegion(QRect(0, view->rowViewportPosition(2), all.width(), view->rowHeight(2))),
            QRegion(QRect(all.width() / 3, 5, all.width() / 4, all.height() / 2))
                + QRegion(QRect(7, all.height() / 2 + 9, 40, 30))
                + QRegion(QRect(all.width() / 2, 3, 60, view->rowHeight(0) * 3)),
            QRegion(QRect(10, view->rowViewportPosition(lastRow) + 3, all.width() - 20, all.height())),
        };
        for (const QRegion &part : parts) {
            for (const QColor under : {QColor(Qt::magenta), QColor(Qt::green)})
                EXPECT_EQ(render(true, part, under), render(false, part, under));
        }
        return render(true, QRegion(all), Qt::magenta);
    };

    const QImage first = expectSame("current row, with focus");
    EXPECT_GT(frm->gridDelegate()->keptLooks(), 0); // the looks were copied

    // Marks whose strokes leave their narrow cells: drawn in place, over the
    // background where the row is neither current nor selected.
    const int widths[] = {view->columnWidth(4), view->columnWidth(6)};
    // Columns 4 and 6 made narrower than their marks force in-place drawing over the background.
    // Both widths are restored afterwards.
    view->setColumnWidth(4, 7);
    view->setColumnWidth(6, 9);
    QCoreApplication::processEvents();
    expectSame("marks drawn in place");
    view->setColumnWidth(4, widths[0]);
    view->setColumnWidth(6, widths[1]);

    const int rows = ds().RecordCount();
    ASSERT_GE(rows, 4);
    view->selectionModel()->select(QItemSelection(frm->gridModel()->index(rows - 2, 0),
                                                  frm->gridModel()->index(rows - 1, 0)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
    EXPECT_NE(expectSame("rows selected"), first);

    view->setColumnWidth(9, view->columnWidth(9) + 31);
    view->setColumnHidden(5, true);
    QCoreApplication::processEvents();
    expectSame("a column wider, one hidden");

    // Grid lines in a translucent colour: the background shows through them.
    const QString sheet = view->styleSheet();
    // A translucent line colour lets the background show through the lines. The viewport stays
    // opaque, since its fill is still solid.
    view->setStyleSheet(QStringLiteral("QTableView { gridline-color: rgba(16, 64, 144, 96); }"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewport->testAttribute(Qt::WA_OpaquePaintEvent));
    const QImage translucent = expectSame("translucent lines");
    EXPECT_NE(translucent, first);
    view->setShowGrid(false);
    QCoreApplication::processEvents();
    EXPECT_NE(expectSame("no lines"), translucent);
    view->setShowGrid(true);
    // The original style sheet and lines come back before the scrolling step.
    view->setStyleSheet(sheet);
    QCoreApplication::processEvents();

    frm->resize(500, 300); // scroll bars: some columns and rows out of sight
    QCoreApplication::processEvents();
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
    view->verticalScrollBar()->setValue(1);
    QCoreApplication::processEvents();
    expectSame("scrolled both ways");
    view->setLayoutDirection(Qt::LeftToRight);
    QCoreApplication::processEvents();
    expectSame("left to right");
    view->setLayoutDirection(Qt::RightToLeft);

    // A translucent background: the widget's, with what lies under it. (The
    // grid's style sheet keeps the view's palette from its viewport.)
    const QPalette opaque = viewport->palette();
    QPalette palette = opaque;
    // A half-transparent base clears the opaque attribute, so the fill is left to the widget; an
    // opaque base sets it again.
    palette.setColor(QPalette::Base, QColor(0xf4, 0xf0, 0xe0, 0x80));
    viewport->setPalette(palette);
    QCoreApplication::processEvents();
    EXPECT_FALSE(viewport->testAttribute(Qt::WA_OpaquePaintEvent));
    expectSame("translucent background");
    palette.setColor(QPalette::Base, QColor(0xf4, 0xf0, 0xe0));
    viewport->setPalette(palette);
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewport->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_NE(expectSame("another opaque background"), first);
    viewport->setPalette(opaque);

    // No fill of its own: seen at the next paint, which leaves it to the widget.
    viewport->setAutoFillBackground(false);
    // The change is noticed at the next paint, so repaint runs before the attribute is read.
    viewport->repaint();
    EXPECT_FALSE(viewport->testAttribute(Qt::WA_OpaquePaintEvent));
    expectSame("no automatic fill");
    viewport->setAutoFillBackground(true);
    frm->hide();
}

// ---------------------------------------------------------------- marks through the dataset events

// The calculated fields of every record of `d` against the rules read by name
// from the same record.
void expectMarksAsReadByName(qdata::DataSet &d, const tessavar::MarkSettings &settings, const char *step)
{
    // Walks every record with First and Next, moving the dataset's cursor. For each one it
    // computes marks from the record's own fields looked up by name, and compares every calculated
    // field with them. A missing field reads as an empty QVariant.
    SCOPED_TRACE(step);
    // ASSERT_GT returns only from this helper, not from the calling test.
    ASSERT_GT(d.RecordCount(), 0);
    for (d.First(); !d.Eof(); d.Next()) {
        const tessavar::Marks m = tessavar::computeMarks(
            [&d](QStringView name) {
                const qdata::Field *f = d.FindField(name);
                return f ? f->Value() : QVariant();
            },
            settings);
        const auto value = [&d](const char *name) { return d.FieldByName(QLatin1String(name))->Value(); };
        // A mark that is not set must be a null value in the field, not an empty string.
        const auto optional = [](const std::optional<QString> &s) { return s ? QVariant(*s) : QVariant(); };
        const QString at = d.FieldByName(u"namad")->AsString();
        EXPECT_EQ(value("ttm_tick_calc"), optional(m.ttm_tick_calc)) << at.toStdString();
        EXPECT_EQ(value("ttm_plus_calc"), optional(m.ttm_plus_calc)) << at.toStdString();
        EXPECT_EQ(value("canslim_tick_calc"), optional(m.canslim_tick_calc)) << at.toStdString();
        EXPECT_EQ(value("canslim_plus_calc"), optional(m.canslim_plus_calc)) << at.toStdString();
        EXPECT_EQ(value("tadil_tick_calc"), optional(m.tadil_tick_calc)) << at.toStdString();
        EXPECT_EQ(value("type_calc"), QVariant(m.type_calc)) << at.toStdString();
        EXPECT_EQ(value("tadil_plus_calc"), optional(m.tadil_plus_calc)) << at.toStdString();
        EXPECT_EQ(value("rection_calc"), optional(m.rection_calc)) << at.toStdString();
        EXPECT_EQ(value("rection_diff_calc"), QVariant(m.rection_diff_calc)) << at.toStdString();
        EXPECT_EQ(value("rection_diff_calc2"), QVariant(m.rection_diff_calc2)) << at.toStdString();
        EXPECT_EQ(value("tadil_diff_calc"), QVariant(m.tadil_diff_calc)) << at.toStdString();
        EXPECT_EQ(value("tadil_diff_calc2"), QVariant(m.tadil_diff_calc2)) << at.toStdString();
        EXPECT_EQ(value("nav_calc"), QVariant(m.nav_calc)) << at.toStdString();
        EXPECT_EQ(value("pnav_calc"), QVariant(m.pnav_calc)) << at.toStdString();
        // nav_calc2 and pnav_calc2 are compared as qint64, the type their Integer fields hold.
        EXPECT_EQ(value("nav_calc2"), QVariant(qint64(m.nav_calc2))) << at.toStdString();
        EXPECT_EQ(value("pnav_calc2"), QVariant(qint64(m.pnav_calc2))) << at.toStdString();
    }
}

// A table with the screening fields in another order and only some of the
// fetched columns: the events find their fields in it, not where the
// screening dataset has them.
void declareShuffled(qdata::DataSet &d, bool reversed)
{
    QStringList names = {"pnav_calc2",  "nav_calc2", "pnav_calc", "nav_calc", "tadil_diff_calc2", "tadil_diff_calc",
                         "rection_diff_calc2", "rection_diff_calc", "rection_calc", "tadil_plus_calc", "type_calc",
                         "tadil_tick_calc", "canslim_plus_calc", "canslim_tick_calc", "ttm_plus_calc", "ttm_tick_calc"};
    // The data columns come from the fixture, all as strings 20 wide. Either the data columns or
    // the calculated names are reversed, so both lists differ from the screening dataset's order.
    QStringList data;
    for (const qdata::ColumnInfo &c : fixtureResult().columns)
        data << c.name;
    if (reversed)
        std::reverse(data.begin(), data.end());
    else
        std::reverse(names.begin(), names.end());
    for (const QString &n : std::as_const(data))
        d.AddField(qdata::FieldDef::string(n, 20));
    for (const QString &n : std::as_const(names)) {
        // Names ending in '2' are numbers, Integer if they start with nav or pnav and Float
        // otherwise; the rest are 30-character strings. For example, nav_calc2 is Integer,
        // tadil_diff_calc2 is Float and type_calc is String.
        const bool number = n.endsWith(QLatin1Char('2'));
        const bool integer = n.startsWith(QLatin1String("nav")) || n.startsWith(QLatin1String("pnav"));
        d.AddField(qdata::FieldDef::internalCalc(
            n, number ? (integer ? qdata::FieldType::Integer : qdata::FieldType::Float) : qdata::FieldType::String,
            number ? 0 : 30));
    }
}

TEST_F(ScreeningWindow, TheEventsFindTheirFieldsAgainForEveryFieldList)
{
    // The screening dataset with the window's settings, two of them.
    frm->Button1Click();
    expectMarksAsReadByName(ds(), frm->markSettings(), "screening dataset");
    frm->RadioButton2->setChecked(true);
    frm->SpinEdit2->setValue(70);
    frm->RadioButton5->setChecked(true);
    frm->Button1Click();
    expectMarksAsReadByName(ds(), frm->markSettings(), "several periods, three quarters");

    // Another dataset, then the same one with its fields in another order
    // (the same object, a new field list), then the screening dataset again.
    qdata::DataSet other;
    other.SetSource([] { return fixtureResult(); });
    // The shared handler is attached to a dataset it was not built for. Closing, clearing the
    // fields and declaring them again keeps the same object with a new field list.
    other.SetOnCalcFields([](qdata::DataSet &d) { DmServer->TessavarClientDataSetCalcFields(d); });
    declareShuffled(other, false);
    other.Open();
    expectMarksAsReadByName(other, frm->markSettings(), "another dataset");
    frm->SpinEdit2->setValue(40);
    other.Close();
    other.ClearFields();
    declareShuffled(other, true);
    other.Open();
    expectMarksAsReadByName(other, frm->markSettings(), "the same dataset, fields in another order");
    // Back on the screening dataset after the handler served the other one.
    frm->Button1Click();
    expectMarksAsReadByName(ds(), frm->markSettings(), "the screening dataset again");
}

// The fixture's rows many times over, in the cells a server reply fills: the
// numeric columns hold numbers of every awkward kind (the server's DECIMAL
// columns arrive as numbers), integers, texts and nulls, so that the marks of
// a table large enough to be calculated in ranges meet each of them.
qdata::ResultSet manyAwkwardRows(int count)
{
    // Row r copies fixture row r mod the number of fixture rows. A numeric column at position k in
    // `numeric` is replaced unless (r + k) is a multiple of 3. For example, r = 1, k = 0 takes
    // values[7 mod 24], which is 1e15, while r = 0, k = 0 keeps the fixture value.
    const qdata::ResultSet base = fixtureResult();
    const QVariant values[] = {40.0,     39.99999999999999, 0.1 + 0.2, -0.0,   0.0,   1e-5,  123456789012345.6,
                               1e15,     1e300,             5e-324,    2.5,    -12.5, 40.01, qint64(40),
                               qint64(-3), QStringLiteral("40"), QStringLiteral(" 41 "), QStringLiteral("_"),
                               QString(), QVariant(), QStringLiteral("۴۰"), QStringLiteral("1e3"), 100.0, 7.0};
    // Twenty-four values, so each index is taken mod 24.
    const qsizetype kinds = qsizetype(std::size(values));
    const QStringList numeric = {"CANSLIM_percent1", "CANSLIM_percent2", "CANSLIM_percent3", "CANSLIM_percent4",
                                 "CANSLIM1", "CANSLIM2", "CANSLIM3", "CANSLIM4", "tadil_diff", "rection_diff",
                                 "nav", "pnav"};
    qdata::RowsBuilder b;
    for (int r = 0; r < count; ++r) {
        const qdata::Rows::Row row = base.rows.at(r % base.rows.size());
        b.beginRow();
        for (qsizetype c = 0; c < base.columns.size(); ++c) {
            QVariant v = row.at(c);
            const qsizetype k = numeric.indexOf(base.columns[c].name);
            if (k >= 0 && (r + k) % 3 != 0)
                v = values[(r * 7 + k * 5) % kinds];
            // The builder's cell kind follows the value's type: null, 64-bit integer, double, or
            // anything else as UTF-8 text.
            if (v.isNull())
                b.null();
            else if (v.typeId() == QMetaType::LongLong)
                b.integer(v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                b.real(v.toDouble());
            else
                b.text(v.toString().toUtf8());
        }
        b.endRow();
    }
    qdata::ResultSet rs;
    rs.columns = base.columns;
    rs.rows = b.finish();
    return rs;
}

TEST_F(ScreeningWindow, TheMarksOfALargeTableAreEachRecordsOwn)
{
    // The screening dataset through the window, with two sets of settings.
    ds().SetSource([] { return manyAwkwardRows(1500); });
    // Every market and the rows that cannot be judged are let in, and CheckBox5 is off, so enough
    // of the 1500 rows pass for more than 1000 to show.
    frm->CheckBox9->setChecked(true);  // every market
    frm->CheckBox12->setChecked(true); // and the rows that cannot be judged
    frm->CheckBox5->setChecked(false);
    frm->Button1Click();
    ASSERT_GT(ds().RecordCount(), 1000);
    expectMarksAsReadByName(ds(), frm->markSettings(), "a large table");
    frm->RadioButton2->setChecked(true);
    frm->SpinEdit2->setValue(70);
    frm->RadioButton6->setChecked(true);
    frm->SpinEdit1->setValue(55);
    frm->Button1Click();
    expectMarksAsReadByName(ds(), frm->markSettings(), "a large table, several periods, four quarters");

    // Another dataset with the fields in another order, unfiltered.
    qdata::DataSet other;
    other.SetSource([] { return manyAwkwardRows(777); });
    // This dataset uses the per-record handler and no filter, so all 777 rows load.
    other.SetOnCalcRecord([](qdata::DataSet &d) { return DmServer->TessavarClientDataSetCalcRecord(d); });
    declareShuffled(other, true);
    other.Open();
    ASSERT_EQ(other.RecordCount(), 777);
    expectMarksAsReadByName(other, frm->markSettings(), "another large dataset");
}

// ---------------------------------------------------------------- show, keys, close

TEST_F(ScreeningWindow, ShowingAppliesAndAppliesAgainHalfASecondLater)
{
    // The company table's index is set to industry beforehand so that the change to namad on
    // showing can be seen.
    DmServer->companyCTbl.SetIndexFieldNames(QStringLiteral("industry"));
    frm->AdvPanel1->collapse();
    frm->show();
    QCoreApplication::processEvents();
    // Showing runs one query, expands the collapsed panel and starts Timer1.
    EXPECT_EQ(fetches.size(), 1);
    EXPECT_FALSE(frm->AdvPanel1->isCollapsed());
    EXPECT_EQ(DmServer->companyCTbl.IndexFieldNames(), QStringLiteral("namad"));
    EXPECT_TRUE(frm->Timer1->isActive());
    // After 700 ms the timer has fired once: one more fetch, and the timer is no longer active.
    QTest::qWait(700);
    EXPECT_EQ(fetches.size(), 2);
    EXPECT_FALSE(frm->Timer1->isActive());
    frm->hide();
}

TEST_F(ScreeningWindow, EscapeClosesAndClosingSwitchesTheCompanyFilterOff)
{
    frm->show();
    QCoreApplication::processEvents();
    // The timer is stopped so that a late apply cannot run while the window closes.
    frm->Timer1->stop();
    DmServer->companyCTbl.SetFiltered(true);
    // Escape hides the window. Closing switches the company table's filter off and leaves the
    // timer inactive.
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_FALSE(DmServer->companyCTbl.Filtered());
    EXPECT_FALSE(frm->Timer1->isActive());
}

TEST_F(ScreeningWindow, CriteriaPanelCollapsesFromItsCaption)
{
    frm->show();
    QCoreApplication::processEvents();
    frm->Timer1->stop();
    // A click 10 pixels down the expanded panel collapses it to under 60 pixels wide. A click 200
    // pixels down on the collapsed panel brings it back to 379.
    QTest::mouseClick(frm->AdvPanel1, Qt::LeftButton, {}, QPoint(frm->AdvPanel1->width() / 2, 10));
    EXPECT_TRUE(frm->AdvPanel1->isCollapsed());
    EXPECT_LT(frm->AdvPanel1->width(), 60);
    QTest::mouseClick(frm->AdvPanel1, Qt::LeftButton, {}, QPoint(frm->AdvPanel1->width() / 2, 200));
    EXPECT_FALSE(frm->AdvPanel1->isCollapsed());
    EXPECT_EQ(frm->AdvPanel1->width(), 379);
    frm->hide();
}

// ---------------------------------------------------------------- export

class ScreeningExport : public ScreeningWindow
{
protected:
    QTemporaryDir dir;
    // Collects the message boxes the window raises; tests read them from messages.boxes.
    Messages messages;

    QJsonObject exportTo(const QString &name)
    {
        const QString path = dir.filePath(name);
        // The path chooser and the date are replaced so that the export writes to the temporary
        // folder with a fixed date. readSheet gives the file back as a JSON object of cells,
        // merges, direction, heights and widths.
        frm->chooseExportPath = [path] { return path; };
        frm->today = [] { return EncodeDate(2024, 3, 20); };
        frm->Label12Click();
        QString error;
        const QJsonObject sheet = readSheet(path, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return sheet;
    }
};

TEST_F(ScreeningExport, WithoutAScreeningShowsTheErrorAndWritesNothing)
{
    // Without an applied screening the export stops at an error box before asking for a path.
    bool asked = false;
    frm->chooseExportPath = [&asked] {
        asked = true;
        return QString();
    };
    frm->Label12Click();
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0].kind, qui::MessageKind::Error);
    EXPECT_EQ(messages.boxes[0].text, QStringLiteral("   Tessavar فعالی پیدا نشد، ابتدا Tessavar خود را بسازید. "));
    EXPECT_FALSE(asked);
}

TEST_F(ScreeningExport, BothFormatsHoldTheShownRowsInTheirOrder)
{
    frm->Button1Click();
    // The sheet rows follow the grid's sorted order (B, F, A, G), not the dataset's namad order.
    // Record 3 is made current to check that the export puts it back.
    frm->titleClick(9); // B, F, A, G
    ds().SetRecNo(3);
    for (const char *name : {"list.xlsx", "list.xls"}) {
        // Cleared per format, so each export must raise exactly one information box.
        messages.boxes.clear();
        const QJsonObject sheet = exportTo(QString::fromLatin1(name));
        ASSERT_FALSE(sheet.isEmpty()) << name;
        ASSERT_EQ(messages.boxes.size(), 1) << name;
        EXPECT_EQ(messages.boxes[0].kind, qui::MessageKind::Information);
        EXPECT_EQ(messages.boxes[0].text, QStringLiteral("فایل اکسل Tessavar در مسیر انتخاب شده ذخیره گردید.      "));

        const QJsonObject cells = sheet.value("cells").toObject();
        EXPECT_EQ(cells.value("A1").toString(), QStringLiteral("Tessavar سهام در تاریخ: ") + GerToPersian(EncodeDate(2024, 3, 20)))
            << name;
        // A2 holds the credit line from the settings file written in SetUpTestSuite.
        EXPECT_EQ(cells.value("A2").toString(), QStringLiteral("Demo credit line")) << name;
        EXPECT_EQ(cells.value("B3").toString(), QStringLiteral("نماد"));
        EXPECT_EQ(cells.value("M3").toString(), QStringLiteral("P/NAV %"));
        const QStringList s = fixtureSymbols();
        const QStringList order = {s[1], s[5], s[0], s[6]};
        // Data starts on sheet row 4. Column A numbers the rows from 1, and column B holds the
        // symbol.
        for (int i = 0; i < order.size(); ++i) {
            const QString row = QString::number(4 + i);
            EXPECT_EQ(cells.value("A" + row).toDouble(), i + 1) << name;
            EXPECT_EQ(cells.value("B" + row).toString(), order[i]) << name;
        }
        // Row of F (5): the check becomes "*", the crossed quarter stays empty,
        // texts are copied.
        EXPECT_EQ(cells.value("C5").toString(), QStringLiteral("*"));
        EXPECT_FALSE(cells.contains("E5"));
        EXPECT_EQ(cells.value("H5").toString(), QStringLiteral("55"));
        EXPECT_EQ(cells.value("L5").toString(), QStringLiteral("12.5"));
        // Row of B (4): no intrinsic value.
        EXPECT_EQ(cells.value("L4").toString(), QStringLiteral("ندارد"));
        // The four data rows fill rows 4 to 7, so the criteria note is on row 8. It names only the
        // criteria and markets that were checked, and nothing follows it.
        const QString note = cells.value("A8").toString();
        EXPECT_TRUE(note.startsWith(QStringLiteral("شرکتهای فوق بر اساس برقراری شروط زیر انتخاب شده اند:"))) << name;
        EXPECT_TRUE(note.contains(QStringLiteral(" (تایید سودآوری) ")));
        EXPECT_FALSE(note.contains(QStringLiteral(" (برتری مقدار فروش) ")));
        EXPECT_TRUE(note.contains(QStringLiteral(" (بورس)  (فرابورس) ")));
        EXPECT_FALSE(note.contains(QStringLiteral("(پایه)")));
        EXPECT_FALSE(cells.contains("A9"));

        const QJsonArray merges = sheet.value("merges").toArray();
        QStringList m;
        for (const auto &v : merges)
            m << v.toString();
        // The title, credit and note rows are merged across columns A to M.
        EXPECT_EQ(m, (QStringList{"A1:M1", "A2:M2", "A8:M8"})) << name;
        EXPECT_TRUE(sheet.value("rtl").toBool()) << name;
        EXPECT_EQ(sheet.value("heights").toObject().value("7").toInt(), 1800) << name;
        // .xlsx keeps widths in characters: a few 256ths may go astray.
        EXPECT_NEAR(sheet.value("widths").toObject().value("7").toInt(), 1820, 16) << name;
        EXPECT_NEAR(sheet.value("widths").toObject().value("0").toInt(), 1280, 16) << name;
    }
    // The grid's position and controls come back.
    EXPECT_EQ(ds().RecNo(), 3);
    EXPECT_FALSE(ds().ControlsDisabled());
}

TEST_F(ScreeningExport, AFileThatCannotBeWrittenIsNotClaimedAsSaved)
{
    frm->Button1Click();
    // The folder does not exist, so writing fails. An error box is shown in place of the saved
    // message, and no file appears.
    const QString path = dir.filePath(QStringLiteral("missing/folder/list.xlsx"));
    frm->chooseExportPath = [path] { return path; };
    frm->Label12Click();
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0].kind, qui::MessageKind::Error);
    EXPECT_FALSE(QFile::exists(path));

    messages.boxes.clear();
    // A .csv path is refused with an error and nothing is written.
    const QString other = dir.filePath(QStringLiteral("list.csv"));
    frm->chooseExportPath = [other] { return other; };
    frm->Label12Click();
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0].kind, qui::MessageKind::Error);
    EXPECT_FALSE(QFile::exists(other));
}

TEST_F(ScreeningExport, CancelWritesNothingAndSaysNothing)
{
    frm->Button1Click();
    // An empty path from the chooser counts as a cancel: no box and no file.
    frm->chooseExportPath = [] { return QString(); };
    frm->Label12Click();
    EXPECT_TRUE(messages.boxes.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
