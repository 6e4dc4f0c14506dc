#pragma once

#include "client/core/chatlines.h"

#include <QList>
#include <QRect>
#include <QScrollArea>

class QFont;

// The drawing surface of the support conversation (`Memo2` of the chat and
// history windows): speech bubbles under an optional header line, drawn from
// the lines it was given and scrolled when they are taller than the surface.
class TChatSurface final : public QScrollArea
{
    Q_OBJECT

public:
    explicit TChatSurface(QWidget *parent = nullptr);
    ~TChatSurface() override;
    Q_DISABLE_COPY_MOVE(TChatSurface)

    // The header line drawn above the bubbles and where the first bubble starts.
    void setHeader(const QString &text, int firstTop);
    QString header() const;

    // Replaces the bubbles and scrolls to `scrollTo` (the end or the top).
    enum class ScrollTo { Top, End };
    void setLines(const QList<ChatLine> &lines, ScrollTo scrollTo = ScrollTo::End);
    QList<ChatLine> lines() const;

    // The text rectangles of the bubbles, in surface coordinates: each bubble
    // is filled 4 pixels around its rectangle.
    QList<QRect> bubbleRects() const;
    // The width the bubbles are laid out in (the visible client width).
    int clientWidth() const;

    // Fill colours of the two kinds: clMoneyGreen for the user's own lines,
    // clSkyBlue for staff replies.
    static QColor fillColor(ChatLine::Kind kind);

    // The bubble rectangles of `lines` in a surface `clientWidth` wide, the first
    // at `firstTop`: each text is measured with word wrapping in the surface's
    // left half from x 10; the user's own bubbles then move against the right
    // edge, 10 pixels in; the next bubble starts 10 pixels below the last.
    static QList<QRect> layout(const QList<ChatLine> &lines, int clientWidth, int firstTop, const QFont &font);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Canvas;
    void relayout();

    Canvas *m_canvas;
};
