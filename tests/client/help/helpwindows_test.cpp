// The help guides in the PDF viewer, the About, picture, fonts and notes
// windows, and their openers.
#include "clienttestenv.h"
#include "testpaths.h"
#include "whilemodal.h"

#include "client/company/companiesfrm.h"
#include "client/company/propweb.h"
#include "client/core/aboutfrm.h"
#include "client/core/fontfrm.h"
#include "client/core/forms.h"
#include "client/core/helpguide.h"
#include "client/core/imgviewerfrm.h"
#include "client/core/mainfrm.h"
#include "client/core/pdfviewerfrm.h"
#include "client/core/programfolder.h"
#include "client/core/rules2frm.h"
#include "client/core/startfrm.h"
#include "client/core/titlepanel.h"
#include "client/core/updatesfrm.h"
#include "client/screening/quarvelfrm.h"
#include "platform/sys/syslanguage.h"
#include "platform/ui/hotspot.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The six guide files; SetUp copies each one into the test's program folder, and fails the test if
// the build did not produce any one of them.
const QStringList kGuides = {QStringLiteral("help.pdf"),      QStringLiteral("farsi_setting.pdf"),
                             QStringLiteral("MSudavari.pdf"), QStringLiteral("MFaaliat.pdf"),
                             QStringLiteral("MNaghdineghi.pdf"), QStringLiteral("MAhromi.pdf")};

// Where the build writes the guides: beside the program.
QString builtGuides()
{
    // The originals in the build tree are only read: tests delete and re-copy the copies in the
    // temporary folder, never these.
    return QDir(TestPaths::binaryDir()).filePath(QStringLiteral("client"));
}

// Pixels darker than mid-grey: text and rules on a page.
int darkPixels(const QImage &image)
{
    // Converting to RGB32 first means each scan line can be read as plain QRgb values, whatever
    // format the grab or PDF render came in; a pixel counts when its grey level is below 128, so
    // an all-white 100x100 image gives 0 and an all-black one 10000.
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        // The cast is sound only because RGB32 stores exactly one 32-bit QRgb per pixel.
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += qGray(line[x]) < 128 ? 1 : 0;
    }
    return n;
}

// Each test gets a fresh temporary program folder holding copies of the guides, plus a web-page
// opener that records URLs. The windows under test are shared globals that outlive the fixture, so
// TearDown hides them.
class HelpWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        // Cleared so that message counts in each test start at zero.
        env->messages().clear();
        // An invalid QTemporaryDir means no folder was made; the ASSERT ends SetUp before any
        // copying.
        ASSERT_TRUE(folder.isValid());
        // A program folder of this test with copies of the built guides.
        for (const QString &guide : kGuides)
            ASSERT_TRUE(QFile::copy(QDir(builtGuides()).filePath(guide), folder.filePath(guide)))
                << "the build writes " << guide.toStdString() << " beside the program";
        // Guide lookup goes to the temporary copies, so a test can delete a guide without touching
        // the build output.
        setProgramFolder(folder.path());
        // The lambda captures this, records every URL in call order and answers with openerAnswer,
        // so a test can act as if no browser or mail program exists. TearDown removes it before
        // the fixture, and with it the captured pointer, goes away.
        setWebPageOpener([this](const QUrl &url) {
            opened << url;
            return openerAnswer;
        });
    }
    void TearDown() override
    {
        // Cleared before the fixture's temporary folder is deleted, so later code does not look
        // for guides there.
        setProgramFolder(QString());
        setWebPageOpener({});
        // Tests change the reported system language; Persian is put back so later language checks
        // raise no fonts notice.
        qsys::setSysLanguageNameOverride(QStringLiteral("Persian"));
        // Hidden so that the next test starts with these shared windows closed, whatever a failed
        // expectation left open.
        for (QWidget *w : std::initializer_list<QWidget *>{aboutFrm, imgViewerFrm, pdfViewerFrm, fontFrm, rules2Frm})
            w->hide();
    }

    ClientTestEnv *env = nullptr;
    QTemporaryDir folder;
    // Every URL the opener was asked for, oldest first.
    QList<QUrl> opened;
    // What the opener reports back as success; true unless a test sets it false.
    bool openerAnswer = true;
};

// Each guide is opened through showHelpGuide and checked twice: in the viewer while it is up, and
// then read independently from the build tree with QPdfDocument.
TEST_F(HelpWindows, EveryGuideOpensInTheViewerWithItsFirstPageDrawn)
{
    for (const QString &guide : kGuides) {
        SCOPED_TRACE(guide.toStdString());
        bool drawn = false;
        // showHelpGuide waits on the modal viewer; whileModal's 5 ms timer runs the inner block
        // once the viewer is visible and then closes it, which lets showHelpGuide return.
        const bool shown = whileModal(pdfViewerFrm, [&] { EXPECT_TRUE(showHelpGuide(guide)); }, [&] {
            EXPECT_TRUE(pdfViewerFrm->isModal());
            QPdfDocument *doc = pdfViewerFrm->document();
            EXPECT_EQ(doc->status(), QPdfDocument::Status::Ready);
            EXPECT_GE(doc->pageCount(), 1);
            // Page indexes start at 0, so the viewer starts on the first page.
            EXPECT_EQ(pdfViewerFrm->WebBrowser1->pageNavigator()->currentPage(), 0);
            // The viewer holds the copy in the temporary folder, not the build's file, which shows
            // that the program-folder setting is honoured.
            EXPECT_EQ(pdfViewerFrm->currentFile(), QDir(folder.path()).filePath(guide));
            // The view has drawn the first page's text (rendering is asynchronous).
            QWidget *viewport = pdfViewerFrm->WebBrowser1->viewport();
            // qWaitFor keeps the event loop running, so the asynchronous render can finish; drawn
            // stays false if 400 dark pixels do not appear within 10 seconds.
            drawn = QTest::qWaitFor([&] { return darkPixels(viewport->grab().toImage()) > 400; }, 10000);
        });
        EXPECT_TRUE(shown);
        EXPECT_TRUE(drawn);
        // Opening a guide that exists raises no message box of any kind.
        EXPECT_TRUE(env->messages().texts().isEmpty());

        // The file itself, drawn by Qt's PDF library on its own: a page with text.
        QPdfDocument doc;
        // Loaded from the build tree, apart from the viewer.
        ASSERT_EQ(doc.load(QDir(builtGuides()).filePath(guide)), QPdfDocument::Error::None);
        const QSizeF points = doc.pagePointSize(0);
        // 595 by 842 points is A4 portrait; 3 points of slack allows for rounding in the file.
        EXPECT_NEAR(points.width(), 595, 3); // A4
        EXPECT_NEAR(points.height(), 842, 3);
        // Rendering at 1.5 times the point size gives about 893 by 1263 pixels, large enough for
        // text strokes to count as dark.
        const QImage page = doc.render(0, (points * 1.5).toSize());
        EXPECT_GT(darkPixels(page), 2000);
        EXPECT_FALSE(doc.metaData(QPdfDocument::MetaDataField::Title).toString().isEmpty());
    }
}

// For each opener in turn, the guide it needs is deleted, the viewer must not appear, exactly one
// error must name the file, and then the copy is restored.
TEST_F(HelpWindows, AMissingGuideShowsTheErrorNamingItAndNoViewer)
{
    // Each case names a guide and the action that should request it: a click on a hot spot, a
    // direct handler call, or showHelpGuide itself.
    const struct
    {
        QString guide;
        std::function<void()> open;
    } cases[] = {
        {QStringLiteral("help.pdf"), [] { QTest::mouseClick(mainFrm->Label2, Qt::LeftButton); }},
        {QStringLiteral("farsi_setting.pdf"), [] { QTest::mouseClick(startFrm->Label1, Qt::LeftButton); }},
        {QStringLiteral("farsi_setting.pdf"), [] { fontFrm->Label1Click(); }},
        {QStringLiteral("MSudavari.pdf"), [] { showHelpGuide(QStringLiteral("MSudavari.pdf")); }},
        {QStringLiteral("MAhromi.pdf"), [] { showHelpGuide(QStringLiteral("MAhromi.pdf")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.guide.toStdString());
        env->messages().clear();
        // farsi_setting.pdf is used by two cases, so the restore at the end of each pass is
        // needed, or the second remove fails.
        ASSERT_TRUE(QFile::remove(folder.filePath(c.guide)));
        // Nothing runs inside; whileModal returns false when the viewer never becomes visible
        // while open runs.
        const bool shown = whileModal(pdfViewerFrm, c.open, [] {});
        EXPECT_FALSE(shown);
        ASSERT_EQ(env->messages().count(), 1);
        EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Error);
        // The message is the fixed prefix, two CR LF pairs, the bare file name rather than the
        // full path, and a closing CR LF.
        EXPECT_EQ(env->messages().last().text,
                  QStringLiteral("فایل زیر پیدا نشد، کنترل بفرمایید:\r\n\r\n") + c.guide + QStringLiteral("\r\n"));
        // Put back, so the next case and the later tests find the file.
        ASSERT_TRUE(QFile::copy(QDir(builtGuides()).filePath(c.guide), folder.filePath(c.guide)));
    }
}

TEST_F(HelpWindows, TheMainWindowsHelpHotSpotOpensTheGeneralGuide)
{
    // Label2 is the main window's help hot spot; the empty inner block lets whileModal close the
    // viewer straight away.
    const bool shown = whileModal(pdfViewerFrm, [] { QTest::mouseClick(mainFrm->Label2, Qt::LeftButton); }, [] {});
    EXPECT_TRUE(shown);
    // The viewer keeps the last guide until another one is opened.
    EXPECT_EQ(pdfViewerFrm->currentFile(), QDir(folder.path()).filePath(QStringLiteral("help.pdf")));
    EXPECT_EQ(pdfViewerFrm->document()->status(), QPdfDocument::Status::Ready);
    // Opening a second guide replaces the file that the viewer remembers.
    whileModal(pdfViewerFrm, [] { showHelpGuide(QStringLiteral("MFaaliat.pdf")); }, [] {});
    EXPECT_EQ(pdfViewerFrm->currentFile(), QDir(folder.path()).filePath(QStringLiteral("MFaaliat.pdf")));
}

TEST_F(HelpWindows, EscClosesEveryWindowButTheFontsNotice)
{
    // closes is false only for the fonts notice, which ignores Escape.
    const struct
    {
        const char *name;
        QWidget *window;
        bool closes;
    } cases[] = {
        {"PDF viewer", pdfViewerFrm, true}, {"About", aboutFrm, true},  {"picture window", imgViewerFrm, true},
        {"notes", rules2Frm, true},         {"versions", updatesFrm, true}, {"fonts notice", fontFrm, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.window->show();
        // Waiting for exposure makes sure the key press goes to a mapped window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window));
        QTest::keyClick(c.window, Qt::Key_Escape);
        EXPECT_EQ(c.window->isVisible(), !c.closes);
        // Hidden in both outcomes, so that each case starts from a closed window.
        c.window->hide();
    }
    // The fonts notice closes with its close hot spot and with its close box.
    fontFrm->show();
    // Label8 is the notice's own close hot spot.
    QTest::mouseClick(fontFrm->Label8, Qt::LeftButton);
    EXPECT_FALSE(fontFrm->isVisible());
    fontFrm->show();
    // close() returns true when the close is accepted, so the notice ignores only Escape, not a
    // close request.
    EXPECT_TRUE(fontFrm->close());
    EXPECT_FALSE(fontFrm->isVisible());
}

TEST_F(HelpWindows, ClosingAboutLeavesThePictureWindowOpen)
{
    // Label3 on the main window opens About modally; inside, Label2 on About opens the picture
    // window.
    const bool shown = whileModal(aboutFrm, [] { QTest::mouseClick(mainFrm->Label3, Qt::LeftButton); }, [] {
        QTest::mouseClick(aboutFrm->Label2, Qt::LeftButton);
        EXPECT_TRUE(imgViewerFrm->isVisible());
        EXPECT_FALSE(imgViewerFrm->isModal());
        EXPECT_EQ(imgViewerFrm->windowModality(), Qt::NonModal);
        // The About window blocks the main window only, not the picture
        // window: a click that comes the way the system sends it reaches it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(imgViewerFrm));
        QWindow *window = imgViewerFrm->windowHandle();
        // The centre of the close hot spot Label5, in the picture window's own coordinates, which
        // for a top-level widget match its QWindow's.
        const QPoint close = imgViewerFrm->Label5->mapTo(imgViewerFrm, imgViewerFrm->Label5->rect().center());
        // Sending the click through the QWindow takes the platform path, where modal blocking
        // applies; a click sent straight to the widget would skip that check.
        QTest::mouseClick(window, Qt::LeftButton, {}, close);
        EXPECT_FALSE(imgViewerFrm->isVisible());
        QTest::mouseClick(aboutFrm->Label2, Qt::LeftButton);
        EXPECT_TRUE(imgViewerFrm->isVisible());
        // Label13 closes About from inside, so whileModal finds it already hidden and does not
        // close it.
        QTest::mouseClick(aboutFrm->Label13, Qt::LeftButton);
    });
    EXPECT_TRUE(shown);
    // About is gone, but the picture window it opened stays up.
    EXPECT_FALSE(aboutFrm->isVisible());
    EXPECT_TRUE(imgViewerFrm->isVisible());

    // A second click brings it up again after it was closed.
    QTest::mouseClick(imgViewerFrm->Label5, Qt::LeftButton);
    EXPECT_FALSE(imgViewerFrm->isVisible());
    aboutFrm->show();
    QTest::mouseClick(aboutFrm->Label2, Qt::LeftButton);
    EXPECT_TRUE(imgViewerFrm->isVisible());
    // The picture window keeps its fixed size of 1085 by 846 when it is reopened.
    EXPECT_EQ(imgViewerFrm->size(), QSize(1085, 846));
}

// The About window's transparent background is in place before its native
// window exists; switched on at showing time instead, the system window is made
// again on the next show with a surface the painting does not match, and the
// window comes up empty from its second showing on.
TEST_F(HelpWindows, TheAboutWindowIsTransparentBeforeItsFirstShow)
{
    // A new TaboutFrm rather than the shared aboutFrm, so no earlier show can have created its
    // native window already.
    TaboutFrm about(mainFrm);
    // No native window yet, so the translucency attribute was set before one existed.
    EXPECT_FALSE(about.testAttribute(Qt::WA_WState_Created));
    EXPECT_TRUE(about.testAttribute(Qt::WA_TranslucentBackground));
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    about.close();
    // The second show is the one that would come up empty if the attribute were set only at
    // showing time.
    about.show();
    EXPECT_TRUE(about.testAttribute(Qt::WA_TranslucentBackground));
    about.close();
}

TEST_F(HelpWindows, AboutLinksOpenOnlyWebAddressesFromTheSettings)
{
    // Each case sets one setting and expects either the trimmed http or https address to open, or
    // a hidden link that opens nothing: a script scheme, a file URL, a scheme with no host, or an
    // empty value.
    const struct
    {
        const char *key;
        // A pointer to a member, applied to the shared aboutFrm below to pick the link under test.
        qui::HotSpot *TaboutFrm::*label;
        QString value;
        QString opened; // empty: the link is hidden and opens nothing
    } cases[] = {
        {"About/WebSite", &TaboutFrm::Label8, QStringLiteral("https://quarvel.example/"), QStringLiteral("https://quarvel.example/")},
        {"About/Site1", &TaboutFrm::Label3, QStringLiteral("http://market.example/index?id=5"),
         QStringLiteral("http://market.example/index?id=5")},
        {"About/Site2", &TaboutFrm::Label4, QStringLiteral(" https://codal.example "), QStringLiteral("https://codal.example")},
        {"About/Site2", &TaboutFrm::Label4, QStringLiteral("javascript:alert(1)"), QString()},
        {"About/WebSite", &TaboutFrm::Label8, QStringLiteral("file:///etc/passwd"), QString()},
        {"About/Site1", &TaboutFrm::Label3, QStringLiteral("https://"), QString()},
        {"About/Site1", &TaboutFrm::Label3, QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        // The value is set before each show, and the link's visibility is checked straight after
        // the show.
        env->setSetting(QLatin1String(c.key), c.value);
        opened.clear();
        aboutFrm->show();
        // ->* picks the HotSpot member that this case names out of the live aboutFrm.
        qui::HotSpot *label = aboutFrm->*c.label;
        EXPECT_EQ(label->isVisible(), !c.opened.isEmpty());
        // The click itself, also on a hidden link.
        Q_EMIT label->clicked();
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty());
        } else {
            // Exactly one URL opened, equal to the value with its surrounding spaces removed.
            EXPECT_EQ(opened, QList<QUrl>{QUrl(c.opened)});
            EXPECT_EQ(label->text(), c.opened);
        }
        // Hidden so that the next case shows the window again with its new setting.
        aboutFrm->hide();
    }
}

TEST_F(HelpWindows, TheMailLinkCarriesTheEncodedSubjectAndBody)
{
    env->setSetting(QStringLiteral("About/SupportEmail"), QStringLiteral("support@quarvel.example"));
    aboutFrm->show();
    // Label1 is the mail link.
    QTest::mouseClick(aboutFrm->Label1, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    // The subject "عنوان پیام شما" and the body "پیام شما" + CR LF, UTF-8 percent-encoded.
    EXPECT_EQ(opened.first().toEncoded(),
              QByteArray("mailto:support@quarvel.example"
                         "?subject=%D8%B9%D9%86%D9%88%D8%A7%D9%86%20%D9%BE%DB%8C%D8%A7%D9%85%20%D8%B4%D9%85%D8%A7"
                         "&body=%D9%BE%DB%8C%D8%A7%D9%85%20%D8%B4%D9%85%D8%A7%0D%0A"));
    EXPECT_TRUE(env->messages().texts().isEmpty());

    // No mail program: the warning, and the window stays.
    openerAnswer = false;
    QTest::mouseClick(aboutFrm->Label1, Qt::LeftButton);
    // Exactly one message, and a warning rather than an error.
    ASSERT_EQ(env->messages().count(), 1);
    EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Warning);
    EXPECT_EQ(env->messages().last().text, QStringLiteral("نرم افزار ارسال ایمیل پیدا نشد.     "));
    EXPECT_TRUE(aboutFrm->isVisible());

    // An address that would carry more than an address opens nothing.
    openerAnswer = true;
    // An address with a query part, one with an ampersand, one with spaces, and an empty one: none
    // of them may reach the opener.
    for (const char *address : {"support@quarvel.example?cc=x@evil.example", "a@b.example&body=x", "not an address", ""}) {
        opened.clear();
        env->setSetting(QStringLiteral("About/SupportEmail"), QString::fromLatin1(address));
        QTest::mouseClick(aboutFrm->Label1, Qt::LeftButton);
        EXPECT_TRUE(opened.isEmpty()) << address;
    }
}

TEST_F(HelpWindows, TheWindowsCursorIsTheHandOverALink)
{
    env->setSetting(QStringLiteral("About/WebSite"), QStringLiteral("https://quarvel.example/"));
    aboutFrm->show();
    for (qui::HotSpot *link : {aboutFrm->Label8, aboutFrm->Label3, aboutFrm->Label4}) {
        // Local, scene and global positions of (5, 5); only the enter event itself matters.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(link, &enter);
        // The hand is set on the About window's cursor, not only on the link, and goes back to the
        // arrow on leave.
        EXPECT_EQ(aboutFrm->cursor().shape(), Qt::PointingHandCursor);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        EXPECT_EQ(aboutFrm->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(HelpWindows, TheFontsNoticeShowsTheSampleAndTheLanguageName)
{
    // The language name is given in upper case, and Label3 must show it exactly as passed.
    const bool shown = whileModal(fontFrm, [] { showFontsNotice(QStringLiteral("ENGLISH")); }, [] {
        EXPECT_EQ(fontFrm->Label3->text(), QStringLiteral("ENGLISH"));
        EXPECT_EQ(fontFrm->Label2->text(), QStringLiteral("Sys Language Name:"));
        // With the Arabic yeh (U+064A) three times.
        EXPECT_EQ(fontFrm->DBText1->text(), QStringLiteral("اين نوشته متني به زبان فارسي است."));
        EXPECT_EQ(fontFrm->DBText1->text().count(QChar(0x064A)), 3);
        // No Persian yeh (U+06CC), so the sample uses the Arabic letter only.
        EXPECT_EQ(fontFrm->DBText1->text().count(QChar(0x06CC)), 0);
        EXPECT_EQ(fontFrm->windowTitle(), QStringLiteral("تنظیم فونتهای فارسی"));
        EXPECT_EQ(fontFrm->size(), QSize(550, 235));
        // Escape leaves the notice up; whileModal closes it after this block.
        QTest::keyClick(fontFrm, Qt::Key_Escape);
        EXPECT_TRUE(fontFrm->isVisible());
    });
    EXPECT_TRUE(shown);
}

TEST_F(HelpWindows, TheFontsNoticesLinkOpensTheFontsGuide)
{
    QString guide;
    // The outer whileModal stops its timer before running this block, so the nested whileModal for
    // the viewer does not clash with it; the inner one closes the viewer and the outer one closes
    // the notice.
    const bool shown = whileModal(fontFrm, [] { showFontsNotice(QStringLiteral("ENGLISH")); }, [&] {
        whileModal(pdfViewerFrm, [] { QTest::mouseClick(fontFrm->Label1, Qt::LeftButton); },
                   [&] { guide = pdfViewerFrm->currentFile(); });
        // Closing the guide returns to the notice, which is still open.
        EXPECT_TRUE(fontFrm->isVisible());
    });
    EXPECT_TRUE(shown);
    // guide was read while the viewer was showing, before whileModal closed it.
    EXPECT_EQ(guide, QDir(folder.path()).filePath(QStringLiteral("farsi_setting.pdf")));
}

TEST_F(HelpWindows, EveryLanguageCheckOpensTheFontsNoticeOnANonPersianSystem)
{
    // Three paths that check the language; the start-up check leaves no window behind, so its
    // close does nothing.
    const struct
    {
        const char *opener;
        std::function<void()> open;
        std::function<void()> close;
    } openers[] = {
        {"start-up check", [] { startFrm->checkLanguage(); }, [] {}},
        {"screening window", [] { QuarvelFrm->show(); }, [] { QuarvelFrm->hide(); }},
        {"company browser", [] { companiesFrm->show(); }, [] { companiesFrm->hide(); }},
    };
    // A non-Persian system must show the notice with the name in upper case; Persian must show
    // none.
    const struct
    {
        const char *language;
        QString shown; // empty: no notice
    } languages[] = {{"English", QStringLiteral("ENGLISH")}, {"German", QStringLiteral("GERMAN")},
                     {"Persian", QString()}};
    for (const auto &o : openers) {
        for (const auto &l : languages) {
            SCOPED_TRACE(std::string(o.opener) + " on " + l.language);
            qsys::setSysLanguageNameOverride(QString::fromLatin1(l.language));
            // Cleared so that a name left over from an earlier case cannot pass the check.
            fontFrm->Label3->clear();
            QString name;
            // name is written only if the notice actually appears; otherwise it stays empty and
            // matches the Persian case.
            const bool shown = whileModal(fontFrm, o.open, [&] { name = fontFrm->Label3->text(); });
            // Closes the screening or company window before the next case opens it again.
            o.close();
            EXPECT_EQ(shown, !l.shown.isEmpty());
            EXPECT_EQ(name, l.shown);
        }
    }
}

TEST_F(HelpWindows, TheNotesOpenFromTheMainWindowAndCloseWithTheirHotSpot)
{
    bool closedByHotSpot = false;
    // Label11 on the main window opens the notes modally.
    const bool shown = whileModal(rules2Frm, [] { QTest::mouseClick(mainFrm->Label11, Qt::LeftButton); }, [&] {
        EXPECT_EQ(rules2Frm->size(), QSize(1200, 686));
        EXPECT_EQ(rules2Frm->windowTitle(), QStringLiteral("تذکرات مهم"));
        QTest::mouseClick(rules2Frm->Label12, Qt::LeftButton);
        // Checked inside the block, because whileModal would close the window anyway once the
        // block returns.
        closedByHotSpot = !rules2Frm->isVisible();
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closedByHotSpot);
}

TEST_F(HelpWindows, ThePicturesAreDrawnAtTheirWindowsSizes)
{
    const struct
    {
        const char *name;
        QWidget *window;
        QSize size;
    } cases[] = {{"About", aboutFrm, QSize(1200, 675)}, {"notes", rules2Frm, QSize(1200, 686)},
                 {"fonts notice", fontFrm, QSize(550, 235)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window));
        EXPECT_EQ(c.window->size(), c.size);
        const QImage shot = c.window->grab().toImage();
        // Not one flat colour: the picture is there.
        EXPECT_GT(darkPixels(shot), c.size.width() * c.size.height() / 10);
        EXPECT_LT(darkPixels(shot), c.size.width() * c.size.height());
        c.window->hide();
    }
}


TEST_F(HelpWindows, TheTitleStaysClearOfTheHotSpotsAndThePicturesAtEveryWidth)
{
    // The chart line beside the hot spots takes 52 pixels, the mark at the
    // right end 50.
    const int lineRoom = 52;
    // Room kept clear at the right end of the panel for the mark.
    const int markRoom = 50;
    const struct
    {
        const char *name;
        QWidget *window;
        TTitlePanel *panel;
    } cases[] = {{"PDF viewer", pdfViewerFrm, pdfViewerFrm->Panel1},
                 {"picture window", imgViewerFrm, imgViewerFrm->Panel1},
                 {"version window", updatesFrm, updatesFrm->TitlePanel}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = c.panel->title();
        const QSize size = c.window->size();
        c.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window));
        // Three copies of the title joined by dashes: long enough to need shortening at 700
        // pixels.
        const QString longTitle = title + QStringLiteral(" - ") + title + QStringLiteral(" - ") + title;
        for (const QString &text : {title, longTitle}) {
            c.panel->setTitle(text);
            // Three widths, all with a height of 600; each is checked for both the normal and the
            // long title.
            for (int width : {700, 896, 1400}) {
                SCOPED_TRACE(width);
                c.window->resize(width, 600);
                // Delivers the posted layout and resize work, so that the geometry read next is up
                // to date.
                QCoreApplication::sendPostedEvents();
                ASSERT_EQ(c.panel->width(), width);
                const QRect label = c.panel->titleLabel()->geometry();
                ASSERT_GT(label.width(), 0);
                int spotsRight = 0;
                // The right edge of the right-most hot spot on the panel, or 0 when there is none.
                for (const auto *spot : c.panel->findChildren<qui::HotSpot *>())
                    spotsRight = std::max(spotsRight, spot->geometry().right());
                // The title must start beyond the hot spots plus the line beside them.
                EXPECT_GT(label.left(), spotsRight + lineRoom);
                EXPECT_LT(label.right(), width - markRoom);
                // Too long for the room: shortened, never cut by the plate.
                const QString shown = c.panel->titleLabel()->text();
                // The text shown fits inside the label, so a long title is shortened rather than
                // clipped.
                EXPECT_LE(c.panel->titleLabel()->fontMetrics().horizontalAdvance(shown), label.width());
                // From 896 pixels on, the normal title fits whole.
                if (text == title && width >= 896) {
                    EXPECT_EQ(shown, title);
                }
                if (text != title && width == 700) {
                    // At 700 pixels the long title ends with an ellipsis (U+2026).
                    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
                }
            }
        }
        // The title, size and visibility are put back, because these windows are shared with the
        // other tests.
        c.panel->setTitle(title);
        c.window->resize(size);
        c.window->hide();
    }
}

} // namespace
