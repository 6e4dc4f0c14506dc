// The meetings window against the real server: every company's meetings from
// the main window, one company's from the hub, the searches, the links, the
// agenda, the export read back by openpyxl and xlrd, and what a close leaves.
#include "clienttestenv.h"
#include "whilemodal.h"

#include "client/company/majmafrm.h"
#include "client/company/propfrm.h"
#include "client/company/propweb.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/startfrm.h"
#include "common/pdate.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/waitbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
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

// A single no-break space, used as the time of the second meeting row; the export test expects
// that cell to come out as "*" rather than as a blank.
const QString kNbsp(QChar(0x00A0));
// Stored with the Arabic yeh and kaf, as the server stores symbols.
const QString kOne = QStringLiteral("آزمجمع\u064A\u0643");
// The second company's symbol starts with kPrefix as well, so typing kPrefix into the symbol
// search shows both companies at once.
const QString kTwo = QStringLiteral("آزمجمعدو");
// The start shared by kOne and kTwo. Setting it as the search text shows the coming meetings of
// both test companies and of no other company.
const QString kPrefix = QStringLiteral("آزمجمع");

// One row of the majma table as SetUpTestSuite inserts it. The date is kept as an offset from the
// program's today, so the past and coming rows stay past and coming whenever the suite runs.
struct Meeting
{
    QString namad;
    // -1 is yesterday, 0 is today, 1 is tomorrow. Only rows with an offset of 0 or more count as
    // coming meetings.
    int dayFromToday;
    QString time;
    QString dastur;
    QString detail;
    // The page link, which the PageColumn icon opens. The rows mix https, javascript, file, ftp
    // and empty values so the links test can check which of them reach the opener.
    QString url;
    QString urlPdf;
};

// Built once as a function-local static. The order is past, today, tomorrow and the day after:
// kOne has the past and tomorrow rows, and kTwo has today and the day after, which leaves three
// coming meetings.
const QList<Meeting> &meetingRows()
{
    static const QList<Meeting> rows = {
        {kOne, -1, QStringLiteral("09:00"), QStringLiteral("مجمع گذشته"), QStringLiteral("شرح گذشته"),
         QStringLiteral("https://disclosure.example/old"), QStringLiteral("https://disclosure.example/old.pdf")},
        {kTwo, 0, kNbsp, QStringLiteral("مجمع امروز"), QStringLiteral("شرح امروز"), QStringLiteral("javascript:alert(1)"),
         QStringLiteral("file:///etc/passwd")},
        {kOne, 1, QStringLiteral("10:00"), QStringLiteral("مجمع فردا"), QStringLiteral("شرح فردا"),
         QStringLiteral("https://disclosure.example/m1"), QStringLiteral("http://disclosure.example/m1.pdf")},
        {kTwo, 2, QStringLiteral("11:30"), QStringLiteral("مجمع پس فردا"), QStringLiteral("شرح پس فردا"), QString(),
         QStringLiteral("ftp://disclosure.example/m2.pdf")},
    };
    return rows;
}

// The program's own day number, taken from startFrm's internet time rather than the machine clock.
// Inserted dates and the window's idea of "today" therefore agree.
double programToday()
{
    return startFrm->interntetTime;
}

// The Persian date text of today plus days. For example, days = 2 gives the text that findText
// looks up in ComboBoxEx1 and that the SQL stores in the date column.
QString dateFromToday(int days)
{
    return GerToPersian(programToday() + days);
}

// Runs the Python reader named by QUARVEL_READSHEET on an exported file and parses its JSON
// output. If it fails, it returns an empty object and puts stderr in *error, and callers test
// isEmpty.
QJsonObject readSheet(const QString &path, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUARVEL_READSHEET), path});
    // waitForFinished also returns false when the process cannot start or runs past 60 seconds, so
    // both of those cases take this error path.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    // Output that is not a JSON object parses to an empty object, which the caller's isEmpty check
    // also catches.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

class MeetingsWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // std::exchange returns the old flag and sets it, so only the first call inserts rows. A
        // repeated run of the suite in the same process does not insert duplicate companies or
        // meetings.
        static bool inserted = false;
        if (std::exchange(inserted, true))
            return;
        ClientTestEnv &env = ClientTestEnv::instance();
        TestDatabase &db = env.database();
        // Both companies get identical fields apart from their symbol.
        for (const QString &namad : {kOne, kTwo})
            EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO companies (namad, name, type, tse_code, market2)"
                                               " VALUES (:n, 'آزمون مجمع', 'tolidi', '8', 'بورس')"),
                                {{QStringLiteral("n"), namad}}));
        // Each row stores its date both as text and as PersianToInt of that text. The window and
        // the test's own query filter and order on intDate.
        for (const Meeting &m : meetingRows()) {
            const QString date = dateFromToday(m.dayFromToday);
            EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO majma (namad, date, intDate, time, dastur, detail, url, url_pdf)"
                                               " VALUES (:n, :d, :i, :t, :s, :x, :u, :p)"),
                                {{QStringLiteral("n"), m.namad},
                                 {QStringLiteral("d"), date},
                                 {QStringLiteral("i"), PersianToInt(date)},
                                 {QStringLiteral("t"), m.time},
                                 {QStringLiteral("s"), m.dastur},
                                 {QStringLiteral("x"), m.detail},
                                 {QStringLiteral("u"), m.url},
                                 {QStringLiteral("p"), m.urlPdf}}));
        }
        // Reloads the client's company list so the two companies inserted above are known to it.
        env.reloadCompanies();
    }

    void SetUp() override
    {
        ClientTestEnv &env = ClientTestEnv::instance();
        ASSERT_NE(majmaFrm, nullptr);
        env.messages().clear();
        // The credit line text that the export writes into cell A2.
        env.setSetting(QStringLiteral("Export/CreditLine"), QStringLiteral("آزمون خط اعتبار"));
        // Export tests set their own chooser; the others start without one.
        majmaFrm->exportFileChooser = nullptr;
        opened.clear();
        // Replaces the web-page opener with a recorder that returns true without opening anything.
        // Each URL the window hands over ends up in `opened`.
        setWebPageOpener([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
    }

    void TearDown() override
    {
        // The recorder captures `this`, which ends with the test, so the default opener is
        // restored before the fixture goes away.
        setWebPageOpener({});
        // A failed assertion inside a test can leave a window open; closing it here lets the next
        // test open the window afresh.
        if (majmaFrm->isVisible())
            majmaFrm->close();
        if (propFrm->isVisible())
            propFrm->close();
    }

    static MessageRecorder &messages() { return ClientTestEnv::instance().messages(); }
    // The dataset behind the grid, shared by every test. Filters and sort orders set on it outlive
    // one test unless they are reset.
    static qdata::DataSet &ds() { return DmServer->majmaClientDataSet; }

    // Runs `steps` while the window is up, opened by `open`, then closes it.
    static void whileOpen(const std::function<void()> &open, const std::function<void()> &steps)
    {
        // whileModal runs `open`, waits until settledModal reports the window ready, runs `steps`,
        // then closes it. The second check confirms the window really did close.
        EXPECT_TRUE(whileModal(majmaFrm, open, steps, [] { return settledModal(majmaFrm); }));
        EXPECT_FALSE(majmaFrm->isVisible());
    }

    static void openFromMainWindow(const std::function<void()> &steps)
    {
        // Label10Click is the main window's hot spot, which opens the window over every company's
        // coming meetings.
        whileOpen([] { mainFrm->Label10Click(); }, steps);
    }

    // Returns the field's text for each record in the dataset's current filter and sort order.
    // That order is also the order of the grid's rows.
    static QStringList shown(const char *field)
    {
        QStringList out;
        const int f = ds().FieldIndex(QLatin1String(field));
        for (int r = 0; r < ds().RecordCount(); ++r)
            out << ds().TextAt(r, f);
        return out;
    }

    // Sends each character as a key press carrying only its text. Unlike setText, this goes
    // through the line edit's key handling, which replaces the letter as it is typed.
    static void type(QWidget *w, const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }

    // A click on a row's date cell, as the user chooses a row.
    static void clickRow(int row)
    {
        // Column 1 holds the date; clicking there makes the row current without touching an icon
        // column, whose click would open a link.
        const QRect cell = majmaFrm->DBGrid1->visualRect(majmaFrm->gridModel()->index(row, 1));
        QTest::mouseClick(majmaFrm->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    }

    static int rowOf(const QString &dastur)
    {
        // -1 if the agenda text is not among the shown records; otherwise it is the grid row,
        // since grid rows follow dataset order.
        return int(shown("dastur").indexOf(dastur));
    }

    QStringList opened;
};

TEST_F(MeetingsWindow, MainWindowListsEveryComingMeeting)
{
    TestDatabase &db = ClientTestEnv::instance().database();
    const qint64 today = PersianToInt(dateFromToday(0));
    // The same filter the window should apply: intDate from today on, ordered by intDate then
    // time. With this suite's rows, the past meeting drops out.
    const qdata::ResultSet expected = db.query(
        QStringLiteral("select namad, date from majma where intDate >= :t order by intDate, time"),
        {{QStringLiteral("t"), today}});
    openFromMainWindow([&] {
        EXPECT_TRUE(majmaFrm->ComboBox1->isHidden());
        EXPECT_FALSE(majmaFrm->Panel1->isHidden());
        ASSERT_EQ(ds().RecordCount(), int(expected.rows.size()));
        // The combo's first item is an empty choice, followed by each distinct coming date in the
        // order of the query.
        QStringList dates{QString()};
        for (const QVariantList &row : expected.rows)
            if (!dates.contains(row.at(1).toString()))
                dates << row.at(1).toString();
        QStringList items;
        for (int i = 0; i < majmaFrm->ComboBoxEx1->count(); ++i)
            items << majmaFrm->ComboBoxEx1->itemText(i);
        EXPECT_EQ(items, dates) << "an empty choice, then each coming date once in day order";
        EXPECT_FALSE(shown("dastur").contains(QStringLiteral("مجمع گذشته")));
        // RecNo is 1-based, so the first shown record is the current one after opening.
        EXPECT_EQ(ds().RecNo(), 1);
    });
}

TEST_F(MeetingsWindow, SymbolSearchAndDateChoice)
{
    openFromMainWindow([&] {
        // The Persian yeh becomes the stored Arabic one; the search matches inside.
        type(majmaFrm->Edit1, QStringLiteral("مجمعی"));
        EXPECT_EQ(majmaFrm->Edit1->text(), QStringLiteral("مجمع\u064A"));
        EXPECT_EQ(majmaFrm->Edit1->cursorPosition(), int(majmaFrm->Edit1->text().size()));
        // Only kOne's symbol contains the replaced letter, and its past meeting is filtered out,
        // which leaves tomorrow's meeting alone.
        EXPECT_EQ(shown("dastur"), (QStringList{QStringLiteral("مجمع فردا")}));

        // setText also triggers the filter, and the shared prefix brings back all three coming
        // meetings.
        majmaFrm->Edit1->setText(kPrefix);
        EXPECT_EQ(shown("dastur"),
                  (QStringList{QStringLiteral("مجمع امروز"), QStringLiteral("مجمع فردا"), QStringLiteral("مجمع پس فردا")}));
        // Chooses the date two days on, which only the kTwo row "پس فردا" has.
        majmaFrm->ComboBoxEx1->setCurrentIndex(majmaFrm->ComboBoxEx1->findText(dateFromToday(2)));
        EXPECT_EQ(shown("dastur"), (QStringList{QStringLiteral("مجمع پس فردا")}));
        majmaFrm->ComboBoxEx1->setCurrentIndex(0);
        EXPECT_EQ(shown("namad").size(), 3) << "the empty choice shows every date again";
    });
}

TEST_F(MeetingsWindow, OnlyWebAddressesAreOpened)
{
    openFromMainWindow([&] {
        majmaFrm->Edit1->setText(kPrefix);
        struct Case
        {
            QString dastur;
            int column;
            QString expected; // empty: nothing opened
        };
        // Rows are found by agenda text because their position depends on the current filter.
        const Case cases[] = {
            {QStringLiteral("مجمع فردا"), TmajmaFrm::DocumentColumn, QStringLiteral("http://disclosure.example/m1.pdf")},
            {QStringLiteral("مجمع فردا"), TmajmaFrm::PageColumn, QStringLiteral("https://disclosure.example/m1")},
            {QStringLiteral("مجمع امروز"), TmajmaFrm::DocumentColumn, QString()}, // file:
            {QStringLiteral("مجمع امروز"), TmajmaFrm::PageColumn, QString()},     // javascript:
            {QStringLiteral("مجمع پس فردا"), TmajmaFrm::DocumentColumn, QString()}, // ftp:
            {QStringLiteral("مجمع پس فردا"), TmajmaFrm::PageColumn, QString()},     // empty
            {QStringLiteral("مجمع فردا"), 3, QString()},                           // not an icon column
        };
        for (const Case &c : cases) {
            // Cleared for each case so that one click's result is checked on its own.
            opened.clear();
            const int row = rowOf(c.dastur);
            ASSERT_GE(row, 0);
            // The cell centre of the given row and column, clicked like a user would, which
            // reaches the window's click handling.
            const QRect cell = majmaFrm->DBGrid1->visualRect(majmaFrm->gridModel()->index(row, c.column));
            QTest::mouseClick(majmaFrm->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
            // Only the http and https addresses are expected to reach the opener. file,
            // javascript, ftp, empty values and a non-icon column hand over nothing.
            EXPECT_EQ(opened, c.expected.isEmpty() ? QStringList() : QStringList{c.expected})
                << c.dastur.toStdString() << " column " << c.column;
        }
    });
}

TEST_F(MeetingsWindow, AgendaFollowsTheCurrentRowAndTitlesSort)
{
    openFromMainWindow([&] {
        majmaFrm->Edit1->setText(kPrefix);
        const int row = rowOf(QStringLiteral("مجمع پس فردا"));
        clickRow(row);
        // Clicking a row puts its detail into the agenda memo; the memo is read-only.
        EXPECT_EQ(majmaFrm->DBMemo1->toPlainText(), QStringLiteral("شرح پس فردا"));
        EXPECT_TRUE(majmaFrm->DBMemo1->isReadOnly());

        // By symbol: the two of the second company first, each in day order.
        majmaFrm->DBGrid1TitleClick(0);
        EXPECT_EQ(shown("dastur"),
                  (QStringList{QStringLiteral("مجمع امروز"), QStringLiteral("مجمع پس فردا"), QStringLiteral("مجمع فردا")}));
        // The icon columns do not sort.
        majmaFrm->DBGrid1TitleClick(TmajmaFrm::PageColumn);
        // After clicking an icon column's title, the first row is still the one from the symbol
        // sort.
        EXPECT_EQ(shown("dastur").first(), QStringLiteral("مجمع امروز"));
        // Emits the header's signal directly. The expected order is that of the three agenda
        // texts.
        majmaFrm->DBGrid1->horizontalHeader()->sectionClicked(3);
        EXPECT_EQ(shown("dastur"),
                  (QStringList{QStringLiteral("مجمع امروز"), QStringLiteral("مجمع پس فردا"), QStringLiteral("مجمع فردا")}));
    });
    // Clears the sort left on the shared dataset after the window has closed, so later tests see
    // records in their default order.
    ds().SetIndexFieldNames(QString());
}

TEST_F(MeetingsWindow, IconColumnsShowTheirPictures)
{
    openFromMainWindow([] {
        QTableView *grid = majmaFrm->DBGrid1;
        // Expected pixel width of each grid column, one entry for each of TmajmaFrm::ColumnCount
        // columns.
        const int widths[] = {118, 77, 115, 488, 18, 18};
        for (int c = 0; c < TmajmaFrm::ColumnCount; ++c)
            EXPECT_EQ(grid->columnWidth(c), widths[c]) << c;
        grid->scrollToTop();
        // Lets the pending paint and layout finish, so the grab shows the drawn icons.
        QCoreApplication::processEvents();
        const QImage image = grid->viewport()->grab().toImage();
        // The document picture has a red band, the page picture a blue globe.
        auto count = [&image](const QRect &r, auto test) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (test(image.pixelColor(x, y)))
                        ++n;
            return n;
        };
        // Colour thresholds: strongly red with little green or blue, and blue with little red.
        auto red = [](const QColor &c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; };
        auto blue = [](const QColor &c) { return c.blue() > 120 && c.red() < 60; };
        const QRect document = grid->visualRect(majmaFrm->gridModel()->index(0, TmajmaFrm::DocumentColumn));
        const QRect page = grid->visualRect(majmaFrm->gridModel()->index(0, TmajmaFrm::PageColumn));
        EXPECT_GT(count(document, red), 5);
        EXPECT_GT(count(page, blue), 5);
        // No red in the page cell shows that the two pictures are not swapped.
        EXPECT_EQ(count(page, red), 0);
    });
}

TEST_F(MeetingsWindow, ExportReadBackInBothFormats)
{
    QTemporaryDir dir;
    // The same export steps run for each file name, and each result is read back through
    // readSheet.
    for (const char *name : {"meetings.xlsx", "meetings.xls"}) {
        const QString path = dir.filePath(QLatin1String(name));
        // The chooser returns the path directly, so no file dialog is shown.
        majmaFrm->exportFileChooser = [path] { return path; };
        messages().clear();
        int recNoAfter = 0;
        openFromMainWindow([&] {
            majmaFrm->Edit1->setText(kPrefix);
            // Makes the second shown row current. RecNo is 1-based, hence the expected value of 2
            // after the export.
            clickRow(1);
            QTest::mouseClick(majmaFrm->Label12, Qt::LeftButton);
            // Read inside the steps because whileOpen closes the window right afterwards.
            recNoAfter = ds().RecNo();
        });
        EXPECT_EQ(recNoAfter, 2) << "the grid returns to its row";
        ASSERT_EQ(messages().count(), 1);
        EXPECT_EQ(messages().last().kind, qui::MessageKind::Information);
        // Compared exactly, trailing spaces included.
        EXPECT_EQ(messages().last().text, QStringLiteral("فایل اکسل مجامع در مسیر انتخاب شده ذخیره گردید.      "));

        QString error;
        const QJsonObject sheet = readSheet(path, &error);
        ASSERT_FALSE(sheet.isEmpty()) << name << ": " << error.toStdString();
        const QJsonObject cells = sheet.value(QStringLiteral("cells")).toObject();
        // Returns a cell's value by its A1-style reference, as the reader's JSON keys it.
        auto at = [&cells](const char *ref) { return cells.value(QLatin1String(ref)).toVariant(); };
        EXPECT_EQ(at("A1").toString(), QStringLiteral("مجامع پیش رو در تاریخ: ") + dateFromToday(0)) << name;
        EXPECT_EQ(at("A2").toString(), QStringLiteral("آزمون خط اعتبار")) << name;
        // Row 3 holds the six column titles, columns A to F.
        const char *const headers[] = {"A3", "B3", "C3", "D3", "E3", "F3"};
        const QStringList titles = {QStringLiteral("ردیف"),      QStringLiteral("نماد"),       QStringLiteral("تاریخ مجمع"),
                                    QStringLiteral("زمان مجمع"), QStringLiteral("موضوع جلسه"), QStringLiteral("شرح")};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(at(headers[i]).toString(), titles[i]) << name << " " << headers[i];
        // Data starts at row 4 and is numbered from 1. Three data rows fill rows 4 to 6, and row 7
        // is absent because only the filtered coming meetings are exported.
        EXPECT_EQ(at("A4").toDouble(), 1.0);
        EXPECT_EQ(at("A6").toDouble(), 3.0);
        EXPECT_FALSE(cells.contains(QStringLiteral("A7")));
        EXPECT_EQ(at("B4").toString(), kTwo);
        EXPECT_EQ(at("C4").toString(), dateFromToday(0));
        EXPECT_EQ(at("D4").toString(), QStringLiteral("*")) << "a time of one no-break space";
        EXPECT_EQ(at("E5").toString(), QStringLiteral("مجمع فردا"));
        EXPECT_EQ(at("F6").toString(), QStringLiteral("شرح پس فردا"));
        EXPECT_EQ(at("D5").toString(), QStringLiteral("10:00"));
        EXPECT_TRUE(sheet.value(QStringLiteral("rtl")).toBool());
        const QJsonArray merges = sheet.value(QStringLiteral("merges")).toArray();
        EXPECT_TRUE(merges.contains(QStringLiteral("A1:F1")));
        EXPECT_TRUE(merges.contains(QStringLiteral("A2:F2")));
        const QJsonObject widths = sheet.value(QStringLiteral("widths")).toObject();
        // Expected widths of columns 0 to 5 in the reader's units, allowing a difference of up to
        // 40.
        const int expectedWidths[] = {1280, 3328, 3328, 3328, 20480, 30720};
        for (int c = 0; c < 6; ++c)
            EXPECT_NEAR(widths.value(QString::number(c)).toDouble(), expectedWidths[c], 40) << name << " column " << c;
        const QJsonObject heights = sheet.value(QStringLiteral("heights")).toObject();
        // Keys are 0-based row indices: the title row (0) is 500 and the header row (2) is 300.
        EXPECT_EQ(heights.value(QStringLiteral("0")).toInt(), 500);
        EXPECT_EQ(heights.value(QStringLiteral("2")).toInt(), 300);
    }
}

TEST_F(MeetingsWindow, ExportFailureCancelAndNothingToExport)
{
    QTemporaryDir dir;
    int asked = 0;
    // A file inside a folder that does not exist, so the write fails.
    const QString missingFolder = dir.filePath(QStringLiteral("gone/meetings.xlsx"));
    majmaFrm->exportFileChooser = [&] {
        ++asked;
        return missingFolder;
    };
    openFromMainWindow([&] {
        majmaFrm->Edit1->setText(kPrefix);
        majmaFrm->Label12Click();
    });
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().kind, qui::MessageKind::Error);
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("فایل اکسل ذخیره نشد.")));
    // A failed export leaves no file behind.
    EXPECT_FALSE(QFile::exists(missingFolder));

    messages().clear();
    // Returning an empty string from the chooser stands for a cancelled choice.
    majmaFrm->exportFileChooser = [&] {
        ++asked;
        return QString();
    };
    openFromMainWindow([&] {
        majmaFrm->Edit1->setText(kPrefix);
        // This second export asks the chooser and gets an empty answer, so no message follows.
        majmaFrm->Label12Click();
        // No row shown: the export does not even ask.
        majmaFrm->Edit1->setText(QStringLiteral("zzzz"));
        ASSERT_EQ(ds().RecordCount(), 0);
        majmaFrm->Label12Click();
    });
    // One ask for the failed export and one for the cancel; the empty grid's export asks nothing.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(messages().count(), 0);
}

TEST_F(MeetingsWindow, CloseEmptiesTheSearchesSoTheHubDotStays)
{
    openFromMainWindow([&] {
        majmaFrm->Edit1->setText(QStringLiteral("zzzz"));
        // Chooses the last date in the combo.
        majmaFrm->ComboBoxEx1->setCurrentIndex(majmaFrm->ComboBoxEx1->count() - 1);
    });
    // Closing the window empties both the symbol search and the date choice.
    EXPECT_EQ(majmaFrm->Edit1->text(), QString());
    EXPECT_EQ(majmaFrm->ComboBoxEx1->currentText(), QString());
    // The hub's dot for a company with a coming meeting, the window's company
    // box still hidden from the main window's opening.
    mainFrm->namad_name = kOne;
    propFrm->refreshMeetingsDot();
    EXPECT_FALSE(propFrm->Label17->isHidden());
    // A company whose meetings are all past has none.
    TestDatabase &db = ClientTestEnv::instance().database();
    // Any company whose latest meeting is before today. LIMIT 1 takes just one such company.
    const qdata::ResultSet past = db.query(
        QStringLiteral("select namad from majma group by namad having max(intDate) < :t limit 1"),
        {{QStringLiteral("t"), PersianToInt(dateFromToday(0))}});
    ASSERT_EQ(past.rows.size(), 1);
    mainFrm->namad_name = past.rows[0][0].toString();
    propFrm->refreshMeetingsDot();
    EXPECT_TRUE(propFrm->Label17->isHidden());
}

TEST_F(MeetingsWindow, HubShowsOneCompanysComingMeetings)
{
    mainFrm->namad_name = kTwo;
    // The hub's company label, set directly rather than through opening the hub.
    propFrm->Label5->setText(kTwo);
    propFrm->show();
    // Lets the hub's show finish before its hot spot is clicked.
    QCoreApplication::processEvents();
    bool panelHidden = false;
    whileOpen([] { QTest::mouseClick(propFrm->Label12, Qt::LeftButton); }, [&] {
        EXPECT_FALSE(majmaFrm->ComboBox1->isHidden());
        EXPECT_EQ(majmaFrm->ComboBox1->currentIndex(), 1);
        // Recorded inside the steps because Panel1 shows again once the window has closed.
        panelHidden = majmaFrm->Panel1->isHidden();
        EXPECT_EQ(shown("dastur"), (QStringList{QStringLiteral("مجمع امروز"), QStringLiteral("مجمع پس فردا")}));
        EXPECT_EQ(shown("namad"), (QStringList{kTwo, kTwo}));
    });
    EXPECT_TRUE(panelHidden);
    // Closing the window restores Panel1 for the next opening.
    EXPECT_FALSE(majmaFrm->Panel1->isHidden());
    // The hub is closed before the window is opened again from the main window.
    propFrm->close();

    // The main window's opening hides the company box again.
    openFromMainWindow([] { EXPECT_TRUE(majmaFrm->ComboBox1->isHidden()); });
}

TEST_F(MeetingsWindow, EscapeAndTheCloseSpotClose)
{
    // Each way closes the window itself, before the helper's own close.
    openFromMainWindow([] {
        // Escape is sent to the grid, which has focus inside the window.
        QTest::keyClick(majmaFrm->DBGrid1, Qt::Key_Escape);
        EXPECT_FALSE(majmaFrm->isVisible());
    });
    openFromMainWindow([] {
        QTest::mouseClick(majmaFrm->Label5, Qt::LeftButton);
        EXPECT_FALSE(majmaFrm->isVisible());
    });
}

} // namespace
