#include "client/core/splashbar.h"

#include "client/core/picturejob.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionProgressBar>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <future>
#include <vector>

namespace {

// A window's palette can change between paints; a bar restarts its pictures
// this many times at most.
constexpr int kMostStarts = 3;

// Whether two bars without their text look the same but for their progress.
bool sameBar(const QStyleOptionProgressBar &a, const QStyleOptionProgressBar &b)
{
    return !a.textVisible && !b.textVisible && a.state == b.state && a.direction == b.direction && a.rect == b.rect
           && a.palette == b.palette && a.palette.currentColorGroup() == b.palette.currentColorGroup()
           && a.minimum == b.minimum && a.maximum == b.maximum && a.invertedAppearance == b.invertedAppearance
           && a.bottomToTop == b.bottomToTop;
}

// The style the worker draws with: a style of its own, of the same kind as the
// bar's, when that kind draws a bar from its option alone.
QString drawableStyle(const QStyle *style)
{
    if (!style || qstrcmp(style->metaObject()->className(), "QFusionStyle") != 0)
        return {};
    return style->name();
}

} // namespace

struct TSplashBar::Pictures
{
    QStyleOptionProgressBar option; // progress aside, what every picture shows
    qreal ratio = 1;
    QColor backdrop;
    QString style;
    QImage::Format format = QImage::Format_RGB32;
    int first = 0;                   // the value of images[0]
    std::vector<QImage> images;      // one a value, from first to the maximum; the
                                     // GUI thread lets go of those before a value shown
    std::atomic<int> drawn{0};       // images[0, drawn) are done
    std::atomic<bool> stop{false};
    std::promise<void> done;
    std::shared_future<void> finished;
};

TSplashBar::TSplashBar(QWidget *parent) : QProgressBar(parent) {}

TSplashBar::~TSplashBar()
{
    // The workers draw with Qt's fonts and styles, and let go of them: they
    // are done before the program can go on to its end.
    stopPictures();
    for (const std::shared_future<void> &stopped : m_stopped)
        stopped.wait();
}

void TSplashBar::stopPictures()
{
    // The worker holds the pictures too: it stops after the one it draws,
    // and the bar's end waits for it.
    if (!m_pictures)
        return;
    m_pictures->stop.store(true, std::memory_order_relaxed);
    std::erase_if(m_stopped, [](const std::shared_future<void> &f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    m_stopped.push_back(m_pictures->finished);
    m_pictures.reset();
}

void TSplashBar::hideEvent(QHideEvent *event)
{
    // A hidden bar shows none of its pictures.
    stopPictures();
    QProgressBar::hideEvent(event);
}

bool TSplashBar::waitForPictures()
{
    if (!m_pictures)
        return false;
    m_pictures->finished.wait();
    return m_pictures->drawn.load(std::memory_order_acquire) == int(m_pictures->images.size());
}

void TSplashBar::paintEvent(QPaintEvent *event)
{
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    if (paintPicture(option)) {
        ++m_copied;
        return;
    }
    QProgressBar::paintEvent(event);
    startPictures(option);
}

bool TSplashBar::paintPicture(const QStyleOptionProgressBar &option)
{
    Pictures *pictures = m_pictures.get();
    if (!pictures || !sameBar(pictures->option, option) || !qFuzzyCompare(pictures->ratio, devicePixelRatioF())
        || drawableStyle(style()) != pictures->style || !m_backdrop.isValid() || pictures->backdrop != m_backdrop)
        return false;
    const int at = option.progress - pictures->first;
    if (at < 0 || at >= pictures->drawn.load(std::memory_order_acquire) || pictures->images[std::size_t(at)].isNull())
        return false;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), pictures->images[std::size_t(at)]);
    // The bar moves on: the pictures of the values before this one go (the
    // worker is past them).
    for (std::size_t i = std::size_t(at); i > 0 && !pictures->images[i - 1].isNull(); --i)
        pictures->images[i - 1] = QImage();
    return true;
}

void TSplashBar::startPictures(const QStyleOptionProgressBar &option)
{
    const QString styleName = drawableStyle(style());
    if (styleName.isEmpty() || !m_backdrop.isValid() || option.textVisible || option.maximum <= option.minimum
        || option.maximum - option.minimum > 1000)
        return;
    if (m_pictures && sameBar(m_pictures->option, option) && qFuzzyCompare(m_pictures->ratio, devicePixelRatioF())
        && m_pictures->style == styleName && m_pictures->backdrop == m_backdrop)
        return;
    if (m_starts >= kMostStarts)
        return;
    ++m_starts;
    stopPictures();

    auto pictures = std::make_shared<Pictures>();
    pictures->option = option;
    pictures->option.styleObject = nullptr; // the worker's style keeps no animation of the bar
    pictures->ratio = devicePixelRatioF();
    pictures->backdrop = m_backdrop;
    pictures->style = styleName;
    pictures->format = PictureJob::pixmapFormat(m_backdrop);
    // A bar only moves on: the values from this one to the end.
    pictures->first = qBound(option.minimum, option.progress, option.maximum);
    pictures->images.resize(std::size_t(option.maximum - pictures->first + 1));
    pictures->finished = pictures->done.get_future().share();
    // What a widget's painter starts with (QStylePainter on the bar).
    const QPen pen(option.palette.brush(foregroundRole()), 1);
    const QBrush background = option.palette.brush(backgroundRole());
    const QFont font = this->font();
    m_pictures = pictures;
    QThreadPool::globalInstance()->start([pictures, pen, background, font] {
        try {
            const std::unique_ptr<QStyle> style(QStyleFactory::create(pictures->style));
            const QSize size = pictures->option.rect.size();
            for (std::size_t i = 0; style && i < pictures->images.size(); ++i) {
                if (pictures->stop.load(std::memory_order_relaxed))
                    break;
                QImage image(size * pictures->ratio, pictures->format);
                image.setDevicePixelRatio(pictures->ratio);
                image.fill(pictures->backdrop);
                {
                    QPainter painter(&image);
                    painter.setPen(pen);
                    painter.setBackground(background);
                    painter.setFont(font);
                    QStyleOptionProgressBar option = pictures->option;
                    option.progress = pictures->first + int(i);
                    style->drawControl(QStyle::CE_ProgressBar, &option, &painter, nullptr);
                }
                pictures->images[i] = std::move(image);
                pictures->drawn.store(int(i) + 1, std::memory_order_release);
            }
        } catch (...) {
            // The bar paints itself.
        }
        pictures->done.set_value();
    });
}
