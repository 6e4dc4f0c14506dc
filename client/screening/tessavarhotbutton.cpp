/*
 * Draws a rounded button with a gradient fill, a glyph and a caption, under a qui::HotSpot child
 * that covers the whole widget and takes the input. The constructor adopts the spot and sizes it
 * to the widget, and resizeEvent keeps it that size. An event filter on the spot repaints the
 * widget on hover, press, release and enable changes. paintEvent then reads the spot's hover and
 * availability to choose brighter or dimmed colours, and drawGlyph strokes one of six shapes in
 * the caption's colour.
 */
#include "client/screening/tessavarhotbutton.h"

#include "platform/ui/hotspot.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

TessavarHotButton::TessavarHotButton(qui::HotSpot *spot, const QString &caption, Glyph glyph, Style style,
                                     QWidget *parent)
    : QWidget(parent), m_spot(spot), m_caption(caption), m_glyph(glyph), m_style(style)
{
    // The spot must be a child before setGeometry, because its geometry is measured in this
    // widget's coordinates.
    m_spot->setParent(this);
    // The size at construction can still change, so resizeEvent sets the spot's geometry again on
    // every resize.
    m_spot->setGeometry(rect());
    // Without this filter the drawing would not repaint when the pointer enters or leaves, because
    // the spot receives those events instead of this widget.
    m_spot->installEventFilter(this);
    m_spot->raise();
    setAttribute(Qt::WA_Hover);
}

QSize TessavarHotButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // For a caption advance of 60 and a font height of 16, the hint is 60 + 16 + 34 = 110 by 32.
    // The extra height term and the 34 pixels leave room for the glyph box and the gaps around it.
    return QSize(fm.horizontalAdvance(m_caption) + fm.height() + 34, fm.height() + 16);
}

void TessavarHotButton::resizeEvent(QResizeEvent *)
{
    m_spot->setGeometry(rect());
}

bool TessavarHotButton::eventFilter(QObject *watched, QEvent *event)
{
    // Events of any other watched object go straight to the base filter.
    if (watched == m_spot) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::EnabledChange:
            update();
            break;
        default:
            break;
        }
    }
    // Returns the base result, so the spot still gets every event; this filter only schedules a
    // repaint.
    return QWidget::eventFilter(watched, event);
}

void TessavarHotButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An unavailable spot never lights up, even with the pointer over it.
    const bool hot = m_spot->underMouse() && !m_spot->isUnavailable();
    const bool dim = m_spot->isUnavailable() || !m_spot->isEnabled();
    // The 1-pixel inset keeps the 1-pixel border inside the widget so it is not clipped.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);

    QColor top, bottom, border, text;
    switch (m_style) {
    case Style::Dark:
        top = hot ? QColor(0x3b, 0x86, 0xa6) : QColor(0x2a, 0x6e, 0x8c);
        bottom = hot ? QColor(0x2a, 0x6e, 0x8c) : QColor(0x1d, 0x55, 0x6e);
        border = QColor(0x7f, 0xb3, 0xc9);
        text = Qt::white;
        break;
    case Style::Light:
        top = hot ? QColor(0xff, 0xff, 0xff) : QColor(0xfb, 0xfd, 0xfe);
        bottom = hot ? QColor(0xdd, 0xee, 0xf7) : QColor(0xe4, 0xed, 0xf3);
        border = QColor(0x9c, 0xb6, 0xc8);
        text = QColor(0x1d, 0x3c, 0x4f);
        break;
    case Style::Accent:
        top = hot ? QColor(0x4c, 0xb8, 0x6a) : QColor(0x3a, 0xa5, 0x58);
        bottom = hot ? QColor(0x33, 0x94, 0x4f) : QColor(0x27, 0x80, 0x42);
        border = QColor(0x1f, 0x6b, 0x37);
        text = Qt::white;
        break;
    }
    // Dimming is applied after the hot colours are chosen. It lightens both gradient stops by 20%
    // and makes the caption and glyph 55% opaque.
    if (dim) {
        top = top.lighter(120);
        bottom = bottom.lighter(120);
        text.setAlphaF(0.55);
    }
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 5, 5);

    // Glyph at the leading (right) side, caption beside it.
    const qreal side = qMin(r.height() - 10, 18.0);
    // For a widget 32 high, r is 30 high, so side = min(20, 18) = 18. The box ends 9 pixels before
    // r's right edge and is centred vertically.
    const QRectF glyphBox(r.right() - 9 - side, r.center().y() - side / 2, side, side);
    drawGlyph(p, glyphBox, text);
    p.setPen(text);
    // At width 110, r runs from 1 to 109 and the glyph box starts at 109 − 9 − 18 = 82. The
    // caption is centred in 6..76, which is 69 wide.
    p.drawText(QRectF(r.left() + 6, r.top(), glyphBox.left() - r.left() - 12, r.height()), Qt::AlignCenter, m_caption);
}

void TessavarHotButton::drawGlyph(QPainter &p, const QRectF &b, const QColor &colour) const
{
    p.save();
    // The stroke grows with the box: width/9, but never below 1.6. An 18-pixel box gives a stroke
    // of 2.
    p.setPen(QPen(colour, qMax<qreal>(1.6, b.width() / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (m_glyph) {
    case Glyph::Apply: // a funnel
        path.moveTo(b.left(), b.top() + b.height() * 0.1);
        path.lineTo(b.right(), b.top() + b.height() * 0.1);
        path.lineTo(b.center().x() + b.width() * 0.12, b.center().y() + b.height() * 0.05);
        path.lineTo(b.center().x() + b.width() * 0.12, b.bottom());
        path.lineTo(b.center().x() - b.width() * 0.12, b.bottom() - b.height() * 0.12);
        path.lineTo(b.center().x() - b.width() * 0.12, b.center().y() + b.height() * 0.05);
        path.closeSubpath();
        break;
    case Glyph::Reset: { // a circular arrow
        const QRectF c = b.adjusted(b.width() * 0.1, b.height() * 0.1, -b.width() * 0.1, -b.height() * 0.1);
        // The arc starts at 60° and sweeps 280°, which leaves an 80° gap. The two short strokes
        // from its end point form the arrowhead.
        path.arcMoveTo(c, 60);
        path.arcTo(c, 60, 280);
        const QPointF end = path.currentPosition();
        // Each arrowhead stroke starts with a new moveTo from the arc's end, so the two strokes do
        // not join into one line.
        path.moveTo(end);
        path.lineTo(end + QPointF(b.width() * 0.28, -b.height() * 0.02));
        path.moveTo(end);
        path.lineTo(end + QPointF(b.width() * 0.06, -b.height() * 0.28));
        break;
    }
    case Glyph::Export: // a sheet with a down arrow
        path.addRect(QRectF(b.left() + b.width() * 0.15, b.top(), b.width() * 0.7, b.height()));
        path.moveTo(b.center().x(), b.top() + b.height() * 0.22);
        path.lineTo(b.center().x(), b.bottom() - b.height() * 0.2);
        path.moveTo(b.center().x() - b.width() * 0.17, b.bottom() - b.height() * 0.36);
        path.lineTo(b.center().x(), b.bottom() - b.height() * 0.2);
        path.lineTo(b.center().x() + b.width() * 0.17, b.bottom() - b.height() * 0.36);
        break;
    case Glyph::Compare: // two calendar pages
        path.addRect(QRectF(b.left(), b.top() + b.height() * 0.2, b.width() * 0.55, b.height() * 0.8));
        path.addRect(QRectF(b.left() + b.width() * 0.45, b.top(), b.width() * 0.55, b.height() * 0.8));
        break;
    case Glyph::Close:
        path.moveTo(b.topLeft() + QPointF(b.width() * 0.18, b.height() * 0.18));
        path.lineTo(b.bottomRight() - QPointF(b.width() * 0.18, b.height() * 0.18));
        path.moveTo(b.topRight() + QPointF(-b.width() * 0.18, b.height() * 0.18));
        path.lineTo(b.bottomLeft() + QPointF(b.width() * 0.18, -b.height() * 0.18));
        break;
    case Glyph::AddToList: // a ring with a plus
        path.moveTo(b.center().x(), b.top());
        path.lineTo(b.center().x(), b.bottom());
        path.moveTo(b.left(), b.center().y());
        path.lineTo(b.right(), b.center().y());
        // The ring is inset by 2% of the box. The plus strokes reach the box edges, so they stick
        // out slightly past the ring.
        path.addEllipse(b.adjusted(b.width() * 0.02, b.height() * 0.02, -b.width() * 0.02, -b.height() * 0.02));
        break;
    }
    // The brush is cleared, so closed shapes such as the funnel and the sheets are outlined, not
    // filled.
    p.drawPath(path);
    p.restore();
}
