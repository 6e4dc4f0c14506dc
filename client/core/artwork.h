#pragma once

#include <QRect>
#include <QSize>

#include <functional>

class QPainter;

// The program's own pictures, drawn with QPainter: the main window's picture
// with the areas under its hot spots, the splash and the start window.
namespace Artwork {

// The main window's 1200 by 675 picture.
void paintMainPicture(QPainter &painter);

// The splash picture inside `box` (the area above the label and progress bar).
// `beforeTexts`, when given, runs between the drawing and the texts.
void paintSplashPicture(QPainter &painter, const QRect &box, const std::function<void()> &beforeTexts = {});
QRect splashPictureRect(const QSize &window);

// The start window's 636 by 357 picture.
void paintStartPicture(QPainter &painter, const QRect &box);
// Where the start window puts its fonts-help hot spot and its code prompt.
QRect startFontsHelpRect();
QRect startCodePanelRect();

} // namespace Artwork
