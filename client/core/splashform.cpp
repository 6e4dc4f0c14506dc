/*
 * The splash window: a fixed-size frameless window in one background colour, a picture from
 * Artwork at the top, a one-line label under it and a 10-pixel bar at the bottom. The picture is
 * drawn on a worker by a PictureJob. That job is either one started earlier by preparePicture,
 * which the constructor takes from a static slot, or one the constructor starts itself. The first
 * paint takes the job's image when its pixel ratio matches the window's, and otherwise paints the
 * picture in place; the pixmap is then kept for every later paint. advance and showNow paint at
 * once and process events, so progress shows while the GUI thread is busy making windows.
 */
#include "client/core/splashform.h"

#include "client/core/appexception.h"
#include "client/core/artwork.h"
#include "client/core/picturejob.h"
#include "client/core/splashbar.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

#include <utility>

namespace {

// The same colour fills the window, the picture job's background and the bar's pre-drawn pictures,
// so all three must stay equal.
const QColor kBackground(0xEB, 0xEB, 0xEB);
const QSize kWindowSize(500, 637);

// Holds one job made before any splash exists; the constructor moves it out, so only the first
// splash made takes it.
std::unique_ptr<PictureJob> &prepared()
{
    static std::unique_ptr<PictureJob> job;
    return job;
}

std::unique_ptr<PictureJob> startPicture(const std::shared_future<void> &textsMayStart)
{
    const QSize box = Artwork::splashPictureRect(kWindowSize).size();
    // The job draws at the application's pixel ratio at the moment it starts; paintEvent discards
    // it when the window's ratio turns out different.
    return std::make_unique<PictureJob>(box, qApp->devicePixelRatio(), kBackground, [box, textsMayStart](QPainter &p) {
        // The worker blocks just before the texts until textsMayStart is ready; the constructor's
        // fallback passes a default future, which is not valid, so that job never waits.
        Artwork::paintSplashPicture(p, QRect(QPoint(0, 0), box), [&textsMayStart] {
            if (textsMayStart.valid())
                textsMayStart.wait();
        });
    });
}

} // namespace

void TSplashForm::preparePicture(std::shared_future<void> textsMayStart)
{
    prepared() = startPicture(textsMayStart);
}

void TSplashForm::dropPreparedPicture()
{
    prepared().reset();
}

TSplashForm::TSplashForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , Label1(new QLabel(this))
    , ProgressBar1(new TSplashBar(this))
{
    // ProgressBar1 was made as a TSplashBar just above, so the cast holds.
    auto *bar = static_cast<TSplashBar *>(ProgressBar1);
    setObjectName(QStringLiteral("SplashForm"));
    // The creation handler installs the program-wide handler again.
    qui::Application::setExceptionHandler(AppException);
    setFixedSize(kWindowSize);
    setCursor(Qt::WaitCursor);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    setAutoFillBackground(true);

    const QRect picture = Artwork::splashPictureRect(size());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setLayoutDirection(Qt::LeftToRight);
    // The label sits right under the picture: for the 500x637 window the picture is 609 high
    // (bottom 608), so the label takes y 609 to 626 and the bar y 627 to 636.
    Label1->setGeometry(0, picture.bottom() + 1, width(), 18);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, height() - 10, width(), 10);
    ProgressBar1->setTextVisible(false);
    // 54 values; advance clamps at 53, so extra steps leave the bar full.
    ProgressBar1->setRange(0, 53);
    ProgressBar1->setValue(0);
    ProgressBar1->setLayoutDirection(Qt::LeftToRight);
    // The window's background is all there is under the bar.
    bar->setBackdrop(kBackground);

    // The picture is drawn on a worker while the program goes on to show the
    // window, unless the program's start has one under way already.
    m_pictureJob = prepared() ? std::move(prepared()) : startPicture({});
}

TSplashForm::~TSplashForm() = default;

QPixmap TSplashForm::paintPictureInPlace(qreal ratio) const
{
    const QSize box = Artwork::splashPictureRect(size()).size();
    return PictureJob::paintNow(box, ratio, kBackground,
                                [box](QPainter &p) { Artwork::paintSplashPicture(p, QRect(QPoint(0, 0), box)); });
}

void TSplashForm::showNow()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    repaint();
    // Lets the show and the paint be handled now, while clicks and keys stay queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSplashForm::advance(const QString &text)
{
    // A bar on screen repaints itself at once on a new value; the one paint
    // below takes the bar with the label instead.
    ProgressBar1->setUpdatesEnabled(false);
    ProgressBar1->setValue(qMin(ProgressBar1->value() + 1, ProgressBar1->maximum()));
    ProgressBar1->setUpdatesEnabled(true);
    Label1->setText(text);
    if (isVisible()) {
        // Only the label and the bar change: both in one paint.
        repaint(QRegion(Label1->geometry()) | ProgressBar1->geometry());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TSplashForm::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    const QRect box = Artwork::splashPictureRect(size());
    // Recomputed only on the first paint or after the window's pixel ratio changes, for example on
    // a move to another screen.
    if (m_picture.isNull() || !qFuzzyCompare(m_picture.devicePixelRatio(), ratio)) {
        // Moved out so the job is released after its first use; a later ratio change always paints
        // in place.
        const std::unique_ptr<PictureJob> job = std::move(m_pictureJob);
        QImage prepared = job && qFuzzyCompare(job->ratio(), ratio) ? job->take() : QImage();
        m_picture = prepared.isNull() ? paintPictureInPlace(ratio) : QPixmap::fromImage(std::move(prepared));
    }
    QPainter painter(this);
    // Clipping keeps advance's partial repaints from redrawing the whole picture.
    painter.setClipRegion(event->region());
    painter.drawPixmap(box.topLeft(), m_picture);
}
