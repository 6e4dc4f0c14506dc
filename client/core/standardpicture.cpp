#include "client/core/standardpicture.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmapCache>
#include <QWidget>

namespace {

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
    const QImage image(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                           .arg(QLatin1String(name))
                           .arg(size));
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
