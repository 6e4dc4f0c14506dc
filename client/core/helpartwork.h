#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// The pictures of the About, notes, fonts and picture windows, drawn with
// QPainter at their windows' sizes, with the areas under their hot spots.
namespace HelpArtwork {

// About: 1200 by 675.
void paintAboutPicture(QPainter &painter, const QString &version);
QRect aboutWebRect();      // the maker's web address (a link)
QRect aboutMailRect();     // mail to support
QRect aboutPictureRect();  // the picture window
QRect aboutSite1Rect();    // first outside site (a link)
QRect aboutSite2Rect();    // second outside site (a link)
QRect aboutCloseRect();

// Important notes: 1200 by 686.
void paintNotesPicture(QPainter &painter);
QRect notesCloseRect();

// The fonts notice: 550 by 235.
void paintFontsPicture(QPainter &painter);
QRect fontsSampleRect();
QRect fontsLanguageCaptionRect();
QRect fontsLanguageRect();
QRect fontsHelpRect();
QRect fontsCloseRect();

// The picture window's picture, drawn at 1060 by 740 and stretched to its panel.
QSize introPictureSize();
void paintIntroPicture(QPainter &painter);

} // namespace HelpArtwork
