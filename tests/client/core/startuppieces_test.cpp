// The pieces the start-up makes lazily or on workers: the export's save
// dialog, made when an export first asks for it, the start-up pictures,
// drawn on a worker and equal to the ones painted in place, and the look a
// window's controls take at its first show.
#include "client/company/chartframe.h"
#include "client/company/majmafrm.h"
#include "client/core/artwork.h"
#include "client/core/excelsavedialog.h"
#include "client/core/firstshowlook.h"
#include "client/core/mainpicture.h"
#include "client/core/picturejob.h"
#include "client/core/programexit.h"
#include "client/core/splashbar.h"
#include "client/core/splashform.h"
#include "client/core/standardpicture.h"
#include "client/core/startfrm.h"
#include "client/core/titlepanel.h"
#include "client/screening/myquarvelfrm.h"
#include "platform/ui/transparency.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QSemaphore>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <cstdio>
#include <stdexcept>

namespace {

// ---------------------------------------------------------------- title panel

// The title's label as placed: its text (elided or whole) and geometry.
struct PlacedTitle
{
    QString text;
    QRect geometry;
    bool operator==(const PlacedTitle &) const = default;
};

PlacedTitle placed(const QLabel *label)
{
    return {label->text(), label->geometry()};
}

void fillPanel(TTitlePanel &panel, const QString &title, int spots)
{
    panel.setTitle(title);
    for (int i = 0; i < spots; ++i)
        panel.addHotSpot(QStringLiteral("Spot%1").arg(i), QStringLiteral("بستن"));
}

TEST(TitlePanel, APanelOffScreenPlacesItsTitleWhenAskedOrShownAsOneShownAtOnce)
{
    const QString shortTitle = QStringLiteral("راهنمای نرم افزار");
    const QString longTitle = (shortTitle + QStringLiteral(" - ")).repeated(6);
    for (const QString &title : {shortTitle, longTitle})
        for (const int width : {700, 1400})
            for (const int spots : {0, 2}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(title.size()).arg(width).arg(spots).toStdString());
                // On screen from the start: placed at every change.
                TTitlePanel atOnce;
                atOnce.resize(width, TTitlePanel::PanelHeight);
                atOnce.show();
                QApplication::processEvents();
                fillPanel(atOnce, title, spots);
                const PlacedTitle expected = placed(atOnce.findChild<QLabel *>(QStringLiteral("TitleLabel")));
                ASSERT_FALSE(expected.text.isEmpty());

                // Made off screen: nothing measured until it is asked for ...
                TTitlePanel asked;
                asked.resize(width, TTitlePanel::PanelHeight);
                fillPanel(asked, title, spots);
                EXPECT_TRUE(asked.findChild<QLabel *>(QStringLiteral("TitleLabel"))->text().isEmpty());
                EXPECT_EQ(placed(asked.titleLabel()), expected);
                EXPECT_EQ(asked.title(), title);

                // ... or until it shows.
                TTitlePanel later;
                later.resize(width, TTitlePanel::PanelHeight);
                fillPanel(later, title, spots);
                later.show();
                QApplication::processEvents();
                EXPECT_EQ(placed(later.findChild<QLabel *>(QStringLiteral("TitleLabel"))), expected);
                EXPECT_TRUE(later.grab().toImage() == atOnce.grab().toImage());
            }
}

// ---------------------------------------------------------------- save dialog

TEST(ExcelSaveDialog, MadeOnFirstUseAsTheWindowsMadeItBefore)
{
    QWidget window;
    ExcelSaveDialog save(&window);
    EXPECT_EQ(save.existing(), nullptr);
    EXPECT_TRUE(window.findChildren<QFileDialog *>().isEmpty());

    QFileDialog *dialog = save.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(save.existing(), dialog);
    EXPECT_EQ(save.dialog(), dialog) << "later exports reuse the dialog, its folder and format";
    EXPECT_EQ(window.findChildren<QFileDialog *>(), QList<QFileDialog *>{dialog});
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("SaveDialog"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save file to..."));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{QStringLiteral("Excel 2007 or newer (*.xlsx)"), QStringLiteral("Excel 97-2003 (*.xls)")}));
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("xlsx"));
}

TEST(ExcelSaveDialog, TheSuffixOfABareNameFollowsTheChosenFormat)
{
    QWidget window;
    ExcelSaveDialog save(&window);
    QFileDialog *dialog = save.dialog();
    const struct
    {
        QString filter;
        QString suffix;
    } cases[] = {
        {QStringLiteral("Excel 97-2003 (*.xls)"), QStringLiteral("xls")},
        {QStringLiteral("Excel 2007 or newer (*.xlsx)"), QStringLiteral("xlsx")},
        {QStringLiteral("Excel 97-2003 (*.xls)"), QStringLiteral("xls")},
    };
    for (const auto &c : cases) {
        Q_EMIT dialog->filterSelected(c.filter);
        EXPECT_EQ(dialog->defaultSuffix(), c.suffix) << qPrintable(c.filter);
    }
}

TEST(ExcelSaveDialog, ADialogDeletedWithItsWindowIsNotHandedOut)
{
    auto *window = new QWidget;
    ExcelSaveDialog save(window);
    save.dialog();
    delete window;
    EXPECT_EQ(save.existing(), nullptr);
}

TEST(ExcelSaveDialog, TheExportingWindowsMakeNoFileDialogAtStart)
{
    TmajmaFrm meetings;
    EXPECT_TRUE(meetings.findChildren<QFileDialog *>().isEmpty());
    EXPECT_EQ(meetings.SaveDialog.existing(), nullptr);
    EXPECT_EQ(meetings.SaveDialog.dialog()->parentWidget(), &meetings);

    TmyQuarvelFrm basket;
    EXPECT_TRUE(basket.findChildren<QFileDialog *>().isEmpty());
    EXPECT_EQ(basket.SaveDialog.existing(), nullptr);
    EXPECT_EQ(basket.SaveDialog.dialog()->parentWidget(), &basket);
}

// ---------------------------------------------------------------- pictures

// The pixels and format of a picture as its window shows it.
QImage shown(const QPixmap &pixmap)
{
    return pixmap.toImage();
}

TEST(PictureJob, TheMainPictureEqualsTheOnePaintedInPlace)
{
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap inPlace;
        TMainPicture::paintInPlace(inPlace, ratio);
        PictureJob job(QSize(TMainPicture::PictureWidth, TMainPicture::PictureHeight), ratio, Qt::black,
                       [](QPainter &p) {
                           p.setRenderHint(QPainter::Antialiasing);
                           p.setRenderHint(QPainter::TextAntialiasing);
                           Artwork::paintMainPicture(p);
                       });
        const QPixmap fromJob = QPixmap::fromImage(job.take());
        ASSERT_FALSE(fromJob.isNull());
        EXPECT_EQ(fromJob.devicePixelRatio(), ratio);
        EXPECT_EQ(fromJob.size(), inPlace.size());
        const QImage a = shown(fromJob), b = shown(inPlace);
        EXPECT_EQ(a.format(), b.format());
        EXPECT_TRUE(a == b) << "ratio " << ratio;
    }
}

// The picture area of the splash's first paint against the picture a second
// splash draws in place.
void expectSplashPictureAsDrawnInPlace(TSplashForm &splash)
{
    const QImage painted = splash.grab().toImage();

    TSplashForm reference;
    const QPixmap inPlace = reference.paintPictureInPlace(splash.devicePixelRatioF());
    const QRect box = Artwork::splashPictureRect(splash.size());
    const QImage pictureArea = painted.copy(QRect(box.topLeft() * painted.devicePixelRatio(),
                                                  box.size() * painted.devicePixelRatio()));
    const QImage expected = shown(inPlace).convertToFormat(pictureArea.format());
    ASSERT_EQ(pictureArea.size(), expected.size());
    EXPECT_TRUE(pictureArea == expected);
}

TEST(PictureJob, TheSplashFirstPaintEqualsThePictureDrawnInPlace)
{
    // The splash's constructor starts its picture; its first paint takes it.
    TSplashForm splash;
    expectSplashPictureAsDrawnInPlace(splash);
}

TEST(PictureJob, TheSplashPicturePreparedBeforeTheWindowEqualsTheOneDrawnInPlace)
{
    // The program's start: the picture starts before the window, its texts
    // once the font is set. The font changes after the picture has started
    // (with time for the worker to reach its texts): a text laid out before
    // the word would come out in the old font.
    const QFont before = QApplication::font();
    std::promise<void> fontSet;
    TSplashForm::preparePicture(fontSet.get_future().share());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QFont changed = before;
    changed.setItalic(true);
    QApplication::setFont(changed);
    fontSet.set_value();
    struct RestoreFont
    {
        QFont font;
        ~RestoreFont() { QApplication::setFont(font); }
    } restore{before};
    TSplashForm splash;
    expectSplashPictureAsDrawnInPlace(splash);

    // A start that ends before its font is set lets the worker finish: the
    // prepared picture can be dropped.
    {
        std::promise<void> never;
        TSplashForm::preparePicture(never.get_future().share());
    }
    TSplashForm::dropPreparedPicture();
}

// Counts the paint events a widget gets.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(Splash, EachStepPaintsTheBarOnceAndShowsWhatAPaintOfThatValueShows)
{
    TSplashForm splash;
    splash.showNow();
    PaintCounter bar(splash.ProgressBar1);
    PaintCounter label(splash.Label1);
    for (int step = 1; step <= 6; ++step) {
        bar.paints = label.paints = 0;
        splash.advance(QString::number(40 + step));
        QCoreApplication::processEvents();
        EXPECT_EQ(bar.paints, 1) << step;
        EXPECT_EQ(label.paints, 1) << step;
        EXPECT_EQ(splash.ProgressBar1->value(), step);

        // A bar and label given the same value and text and painted once
        // (a grab paints them again, outside the count).
        TSplashForm reference;
        reference.ProgressBar1->setValue(step);
        reference.Label1->setText(QString::number(40 + step));
        const QRect parts = splash.Label1->geometry() | splash.ProgressBar1->geometry();
        EXPECT_TRUE(splash.grab(parts).toImage() == reference.grab(parts).toImage()) << step;
    }
    splash.close();
}

TEST(FaintLogo, TheMarkFromTheWorkerIsKeptAndAnotherFontPaintsItAgain)
{
    const QFont before = QApplication::font();
    struct RestoreFont
    {
        QFont font;
        ~RestoreFont()
        {
            QApplication::setFont(font);
            chartframe::dropPreparedFaintLogo();
        }
    } restore{before};

    chartframe::prepareFaintLogo();
    const QImage prepared = chartframe::faintLogo();
    ASSERT_FALSE(prepared.isNull());
    EXPECT_TRUE(prepared == chartframe::paintFaintLogo(before));
    EXPECT_EQ(chartframe::faintLogo().cacheKey(), prepared.cacheKey()) << "kept for the next window";

    QFont changed = before;
    changed.setItalic(true);
    QApplication::setFont(changed);
    const QImage again = chartframe::faintLogo();
    EXPECT_TRUE(again == chartframe::paintFaintLogo(changed));
    EXPECT_FALSE(again == prepared);

    // Without a worker the first call paints it.
    chartframe::dropPreparedFaintLogo();
    EXPECT_TRUE(chartframe::faintLogo() == chartframe::paintFaintLogo(changed));
}

// The splash's bar against a plain Qt bar of the same size, range and
// settings on the same window: every value the bar's worker drew is copied,
// and equals the style's own paint of that value; a value it did not draw is
// the style's own paint.
TEST(Splash, TheBarsPicturesFromTheWorkerEqualTheStylesPaintOfEachValue)
{
    TSplashForm splash;
    splash.showNow();
    auto *bar = qobject_cast<TSplashBar *>(splash.ProgressBar1);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->waitForPictures());

    TSplashForm reference;
    reference.ProgressBar1->hide();
    QProgressBar plain(&reference);
    plain.setGeometry(reference.ProgressBar1->geometry());
    plain.setTextVisible(false);
    plain.setRange(0, 53);
    plain.setLayoutDirection(Qt::LeftToRight);

    const auto expectSame = [&](int value, bool copied) {
        splash.ProgressBar1->setValue(value);
        plain.setValue(value);
        const int before = bar->picturesCopied();
        const QImage ours = splash.grab(bar->geometry()).toImage();
        EXPECT_EQ(bar->picturesCopied() > before, copied) << value;
        EXPECT_TRUE(ours == reference.grab(plain.geometry()).toImage()) << value;
    };
    for (int value = 0; value <= 53; ++value)
        expectSame(value, true);
    // The bar moves on: a value before one shown is the style's paint again.
    expectSame(20, false);

    // Another palette: the pictures drawn do not fit it, the style paints the
    // bar as it looks now, and the worker draws them again.
    splash.ProgressBar1->setValue(30);
    plain.setValue(30);
    for (QWidget *window : {static_cast<QWidget *>(&splash), static_cast<QWidget *>(&reference)}) {
        QPalette p = window->palette();
        p.setColor(QPalette::Highlight, QColor(0xC0, 0x30, 0x30));
        window->setPalette(p);
    }
    const int before = bar->picturesCopied();
    EXPECT_TRUE(splash.grab(bar->geometry()).toImage() == reference.grab(plain.geometry()).toImage());
    EXPECT_EQ(bar->picturesCopied(), before);
    // Drawn again from the value shown on: an earlier one is the style's.
    ASSERT_TRUE(bar->waitForPictures());
    expectSame(31, true);
    expectSame(53, true);
    expectSame(7, false);
    // A closed splash lets its pictures go.
    splash.close();
    EXPECT_FALSE(bar->waitForPictures());
}

// The start window as it painted before its picture was drawn on a worker:
// the picture painted straight onto the window at every paint.
class StartPaintedInPlace final : public QWidget
{
public:
    StartPaintedInPlace()
    {
        setFixedSize(636, 357);
        qui::SetTransparent(this, true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        Artwork::paintStartPicture(painter, rect());
    }
};

TEST(PictureJob, TheStartWindowShowsWhatItsPicturePaintedInPlaceShows)
{
    TstartFrm start;
    StartPaintedInPlace reference;
    ASSERT_EQ(start.size(), reference.size());
    const QImage expected = reference.grab().toImage();
    // The first paint takes the picture drawn on the worker; a later one the
    // kept picture; a picture at another ratio is drawn in place.
    for (int paint = 0; paint < 2; ++paint) {
        const QImage painted = start.grab().toImage();
        EXPECT_EQ(painted.format(), expected.format());
        EXPECT_TRUE(painted == expected) << "paint " << paint;
    }
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap inPlace = start.paintPictureInPlace(ratio);
        EXPECT_EQ(inPlace.devicePixelRatio(), ratio);
        QImage direct(start.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        direct.setDevicePixelRatio(ratio);
        direct.fill(Qt::transparent);
        {
            QPainter p(&direct);
            Artwork::paintStartPicture(p, start.rect());
        }
        EXPECT_TRUE(inPlace.toImage().convertToFormat(direct.format()) == direct) << ratio;
    }
}

TEST(PictureJob, ThePictureIsTakenOnceAndAFailedDrawingGivesNone)
{
    PictureJob job(QSize(10, 6), 1.0, Qt::white, [](QPainter &p) { p.fillRect(QRect(2, 1, 3, 2), Qt::red); });
    const QImage image = job.take();
    ASSERT_EQ(image.size(), QSize(10, 6));
    EXPECT_EQ(image.pixelColor(3, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    // The format a pixmap of that colour holds, so that it takes the image without a copy.
    QPixmap pixmap(1, 1);
    pixmap.fill(Qt::white);
    EXPECT_EQ(image.format(), pixmap.toImage().format());
    EXPECT_TRUE(job.take().isNull());

    PictureJob failing(QSize(10, 6), 1.0, Qt::white, [](QPainter &) { throw std::runtime_error("no picture"); });
    EXPECT_TRUE(failing.take().isNull());
}

TEST(PictureJobDeathTest, TheProgramEndsOnlyOnceAPictureUnderWayIsDrawn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QSemaphore started;
            PictureJob job(QSize(40, 20), 1.0, Qt::white, [&started](QPainter &p) {
                started.release();
                // Still drawing when the program ends.
                QThread::msleep(150);
                p.fillRect(QRect(0, 0, 40, 20), Qt::blue);
                std::fprintf(stderr, "picture drawn\n");
            });
            started.acquire();
            endProgram();
        },
        ::testing::ExitedWithCode(0), "picture drawn");
}

TEST(PictureJob, TheMainWindowsPictureIsPaintedFromThePreparedOneOrInPlace)
{
    QPixmap inPlace;
    TMainPicture picture;
    TMainPicture::paintInPlace(inPlace, picture.devicePixelRatioF());
    const QImage expected = shown(inPlace);
    for (const bool prepared : {true, false}) {
        if (prepared)
            TMainPicture::prepare();
        TMainPicture widget;
        const QImage painted = widget.grab().toImage().convertToFormat(expected.format());
        EXPECT_TRUE(painted == expected) << (prepared ? "prepared" : "in place");
    }
    TMainPicture::dropPrepared();
}

// ---------------------------------------------------------------- standard pictures

TEST(StandardPicture, TheStylesPictureDecodedOnceAndKept)
{
    QWidget plain;
    QWidget styled;
    styled.setStyleSheet(QStringLiteral("QWidget { background: white; }"));
    const struct
    {
        QStyle::StandardPixmap which;
        int side;
    } cases[] = {
        {QStyle::SP_DialogCloseButton, 24},
        {QStyle::SP_DialogCloseButton, 32},
        {QStyle::SP_MessageBoxQuestion, 28},
        {QStyle::SP_DialogSaveButton, 28},
    };
    for (const auto &c : cases) {
        const QImage expected = QApplication::style()->standardIcon(c.which).pixmap(c.side, c.side).toImage();
        const QPixmap first = standardPicture(&plain, c.which, c.side);
        EXPECT_TRUE(first.toImage() == expected) << c.which << " " << c.side;
        EXPECT_EQ(standardPicture(nullptr, c.which, c.side).cacheKey(), first.cacheKey()) << "kept after the first";
        EXPECT_TRUE(standardPicture(&styled, c.which, c.side).toImage()
                    == styled.style()->standardIcon(c.which).pixmap(c.side, c.side).toImage());
    }
    EXPECT_NE(standardPicture(nullptr, QStyle::SP_DialogCloseButton, 24).cacheKey(),
              standardPicture(nullptr, QStyle::SP_DialogCloseButton, 32).cacheKey());
}


// The pictures read from their one file equal the style's icons, pixel for
// pixel, at the sides the windows use and around them, in either direction,
// read in place or taken from the files read ahead on a worker.
TEST(StandardPicture, OneFileReadGivesTheStylesIconExactly)
{
    ASSERT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_ArrowUp,           QStyle::SP_ArrowDown,           QStyle::SP_TrashIcon,
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogNewFolder, QStyle::SP_DialogCloseButton,
        QStyle::SP_DialogApplyButton, QStyle::SP_DialogSaveButton,
    };
    const Qt::LayoutDirection before = QApplication::layoutDirection();
    for (const bool readAhead : {false, true}) {
        if (readAhead)
            prepareStandardPictures();
        for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
            QApplication::setLayoutDirection(direction);
            for (const QStyle::StandardPixmap which : pictures)
                for (const int side : {12, 16, 20, 24, 28, 32, 40, 128, 150}) {
                    SCOPED_TRACE(testing::Message() << "picture " << which << " side " << side << " direction "
                                                    << direction << (readAhead ? ", read ahead" : ""));
                    const QImage expected = QApplication::style()->standardIcon(which).pixmap(side, side).toImage();
                    const QPixmap read = commonStylePicture(which, side);
                    ASSERT_FALSE(read.isNull());
                    EXPECT_EQ(read.size(), expected.size());
                    EXPECT_TRUE(read.toImage() == expected);
                }
        }
        if (readAhead)
            dropPreparedStandardPictures();
    }
    QApplication::setLayoutDirection(before);
    // Pictures without a file of their own are left to the style.
    EXPECT_TRUE(commonStylePicture(QStyle::SP_MessageBoxQuestion, 28).isNull());
    EXPECT_TRUE(commonStylePicture(QStyle::SP_DialogCloseButton, 0).isNull());
}

// ---------------------------------------------------------- first-show look

// A window laid out by its layout, whose controls' sheets and fonts change
// their sizes: set at once, or kept until its first show.
class LookWindow final : public QDialog
{
public:
    explicit LookWindow(bool atFirstShow) : m_atFirstShow(atFirstShow)
    {
        setLayoutDirection(Qt::RightToLeft);
        auto *column = new QVBoxLayout(this);
        title = new QLabel(QStringLiteral("مجامع شرکتها"), this);
        code = new QLineEdit(QStringLiteral("AB12CD34"), this);
        frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("frame"));
        frame->setMinimumHeight(30);
        column->addWidget(title);
        column->addWidget(code);
        column->addWidget(frame, 1);
        QFont big = code->font();
        big.setPixelSize(22);
        big.setBold(true);
        big.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        set(title, QStringLiteral("QLabel { color: white; background: #123d50; font-size: 15pt; font-weight: bold;"
                                  " padding: 6px; }"));
        setFont(code, big);
        set(frame, QStringLiteral("#frame { border: 3px solid #F3C901; background: #0B1F36; }"));
    }

    void setVisible(bool visible) override
    {
        if (visible)
            look.apply();
        QDialog::setVisible(visible);
    }

    QLabel *title;
    QLineEdit *code;
    QFrame *frame;
    FirstShowLook look;

private:
    void set(QWidget *w, const QString &sheet)
    {
        if (m_atFirstShow)
            look.setStyleSheet(w, sheet);
        else
            w->setStyleSheet(sheet);
    }
    void setFont(QWidget *w, const QFont &font)
    {
        if (m_atFirstShow)
            look.setFont(w, font);
        else
            w->setFont(font);
    }

    bool m_atFirstShow;
};

// A window whose controls take their sheets and fonts at its first show has
// none of them before and, shown, is laid out and drawn as one that set
// them at once, whether its events passed while it waited hidden or not,
// and whether it is shown or opened as a dialog; afterwards what is set is
// set at once.
TEST(FirstShowLook, AWindowShowsAsOneWhoseLookWasSetAtOnce)
{
    for (const bool eventsWhileHidden : {false, true}) {
        for (const bool asDialog : {false, true}) {
            SCOPED_TRACE(testing::Message() << (eventsWhileHidden ? "events passed while hidden" : "shown at once")
                                            << (asDialog ? ", opened" : ", shown"));
            LookWindow atOnce(false);
            LookWindow later(true);
            for (LookWindow *w : {&atOnce, &later})
                w->resize(360, 220);
            if (eventsWhileHidden)
                QApplication::processEvents();
            EXPECT_TRUE(later.title->styleSheet().isEmpty()) << "kept until the first show";
            // One at a time: the window shown last has the focus.
            QImage frames[2];
            for (LookWindow *w : {&atOnce, &later}) {
                if (asDialog)
                    w->open();
                else
                    w->show();
                QApplication::processEvents();
                frames[w == &later] = w->grab().toImage();
                w->hide();
            }
            EXPECT_EQ(later.title->geometry(), atOnce.title->geometry());
            EXPECT_EQ(later.code->geometry(), atOnce.code->geometry());
            EXPECT_EQ(later.frame->geometry(), atOnce.frame->geometry());
            EXPECT_EQ(later.code->font(), atOnce.code->font());
            EXPECT_TRUE(frames[1] == frames[0]);

            later.look.setStyleSheet(later.title, QStringLiteral("QLabel { color: red; }"));
            EXPECT_EQ(later.title->styleSheet(), QStringLiteral("QLabel { color: red; }")) << "set at once after";
        }
    }
}

} // namespace
