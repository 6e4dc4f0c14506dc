#include "client/core/standardpicture.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPixmapCache>
#include <QThreadPool>
#include <QWidget>

#include <future>
#include <memory>
#include <mutex>

namespace {

// The file of the common style's picture `name` at `size` pixels.
QString commonStylePath(const char *name, int size)
{
    return QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(QLatin1String(name)).arg(size);
}

// The pictures read ahead: file name -> picture.
using Prepared = QHash<QString, QImage>;

std::mutex g_preparedMutex;
std::shared_future<Prepared> g_prepared;

std::shared_future<Prepared> prepared()
{
    const std::lock_guard lock(g_preparedMutex);
    return g_prepared;
}

// The common style's picture files of the standard pictures the windows use:
// ":/qt-project.org/styles/commonstyle/images/<name>-<16|32|128>.png". Its
// icon decodes all three sizes when it is made; one of them is enough.
const char *commonStyleFile(QStyle::StandardPixmap which)
{
    switch (which) {
    case QStyle::SP_ArrowUp:
        return "up";
    case QStyle::SP_ArrowDown:
        return "down";
    case QStyle::SP_TrashIcon:
        return "trash";
    case QStyle::SP_FileDialogDetailedView:
        return "viewdetailed";
    case QStyle::SP_FileDialogNewFolder:
        return "newdirectory";
    case QStyle::SP_DialogCloseButton:
        return "standardbutton-close";
    case QStyle::SP_DialogApplyButton:
        return "standardbutton-apply";
    case QStyle::SP_DialogSaveButton:
        return "standardbutton-save";
    default:
        return nullptr;
    }
}

// The size of the files read ahead: the one the windows' sides at start (24
// to 32 pixels) use.
constexpr int kPreparedSize = 32;

} // namespace

QPixmap commonStylePicture(QStyle::StandardPixmap which, int side)
{
    const char *name = commonStyleFile(which);
    // With an icon theme the style takes its pictures from the theme; above one
    // device pixel per pixel the icon picks and scales its sizes otherwise.
    if (!name || side <= 0 || !QIcon::themeName().isEmpty() || qApp->devicePixelRatio() > 1.0)
        return {};
    // The size the icon picks: the smallest not below the side, else the largest.
    int size = 128;
    for (const int s : {16, 32, 128}) {
        if (s >= side) {
            size = s;
            break;
        }
    }
    const QString path = commonStylePath(name, size);
    QImage image;
    if (const std::shared_future<Prepared> ahead = prepared(); ahead.valid())
        image = ahead.get().value(path);
    if (image.isNull())
        image = QImage(path);
    if (image.isNull())
        return {};
    // As the icon does: the picture as a pixmap, scaled down smoothly to the side.
    QPixmap picture = QPixmap::fromImage(image);
    if (picture.width() > side || picture.height() > side) {
        QSize fit = picture.size();
        fit.scale(side, side, Qt::KeepAspectRatio);
        picture = picture.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

void prepareStandardPictures()
{
    const std::lock_guard lock(g_preparedMutex);
    if (g_prepared.valid())
        return;
    auto promise = std::make_shared<std::promise<Prepared>>();
    g_prepared = promise->get_future().share();
    QThreadPool::globalInstance()->start([promise] {
        Prepared pictures;
        for (const QStyle::StandardPixmap which :
             {QStyle::SP_ArrowUp, QStyle::SP_ArrowDown, QStyle::SP_TrashIcon, QStyle::SP_FileDialogDetailedView,
              QStyle::SP_FileDialogNewFolder, QStyle::SP_DialogCloseButton, QStyle::SP_DialogApplyButton,
              QStyle::SP_DialogSaveButton}) {
            const QString path = commonStylePath(commonStyleFile(which), kPreparedSize);
            pictures.insert(path, QImage(path));
        }
        promise->set_value(std::move(pictures));
    });
}

void dropPreparedStandardPictures()
{
    std::shared_future<Prepared> ahead;
    {
        const std::lock_guard lock(g_preparedMutex);
        ahead = std::move(g_prepared);
        g_prepared = {};
    }
    if (ahead.valid())
        ahead.wait();
}

QPixmap standardPicture(const QWidget *widget, QStyle::StandardPixmap which, int side)
{
    QStyle *style = widget ? widget->style() : QApplication::style();
    // A widget with a style of its own (a style sheet's) is asked each time.
    if (style != QApplication::style())
        return style->standardIcon(which).pixmap(side, side);
    const QString key = QStringLiteral("quarvel-standard-%1-%2-%3")
                            .arg(int(which))
                            .arg(side)
                            .arg(qApp->devicePixelRatio());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    // Fusion's icons of these pictures are the common style's.
    if (style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
        picture = commonStylePicture(which, side);
    if (picture.isNull())
        picture = style->standardIcon(which).pixmap(side, side);
    QPixmapCache::insert(key, picture);
    return picture;
}
