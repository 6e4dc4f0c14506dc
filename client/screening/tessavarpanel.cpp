/*
 * A frame that collapses sideways, with a painted caption band above a body widget. The outer
 * layout's top margin reserves the caption band, and the body's own layout holds the content. A
 * left click inside captionRect calls toggle(). setCollapsed hides the body, narrows the fixed
 * width to CollapsedWidth and emits collapsedChanged. When collapsed, the whole frame becomes the
 * caption, with the text turned on its side.
 */
#include "client/screening/tessavarpanel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

const QColor kCaptionTop(0x1f, 0x5f, 0x7a);
const QColor kCaptionBottom(0x17, 0x47, 0x5c);
const QColor kBodyTop(0xf4, 0xf8, 0xfb);
const QColor kBodyBottom(0xe3, 0xec, 0xf3);
const QColor kBorder(0xa9, 0xbf, 0xcf);

} // namespace

TessavarPanel::TessavarPanel(const QString &caption, int expandedWidth, QWidget *parent)
    : QFrame(parent), m_caption(caption), m_expandedWidth(expandedWidth), m_body(new QWidget(this)),
      m_bodyLayout(new QVBoxLayout(m_body))
{
    auto *outer = new QVBoxLayout(this);
    // The top margin of CaptionHeight keeps the body below the band that paintEvent draws.
    outer->setContentsMargins(1, CaptionHeight, 1, 1);
    outer->setSpacing(0);
    outer->addWidget(m_body);
    m_bodyLayout->setContentsMargins(10, 8, 10, 8);
    m_bodyLayout->setSpacing(6);
    setFixedWidth(m_expandedWidth);
    setCursor(Qt::ArrowCursor);
}

void TessavarPanel::setCollapsed(bool collapsed)
{
    // A repeated value returns early, so collapsedChanged is emitted only on a real change.
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    m_body->setVisible(!collapsed);
    setFixedWidth(collapsed ? CollapsedWidth : m_expandedWidth);
    update();
    Q_EMIT collapsedChanged(collapsed);
}

QRect TessavarPanel::captionRect() const
{
    // When collapsed the whole frame counts as caption, so a click anywhere on the strip expands
    // it.
    if (m_collapsed)
        return rect();
    return QRect(0, 0, width(), CaptionHeight);
}

void TessavarPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && captionRect().contains(event->position().toPoint())) {
        toggle();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void TessavarPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QLinearGradient body(all.topLeft(), all.bottomLeft());
    body.setColorAt(0, kBodyTop);
    body.setColorAt(1, kBodyBottom);
    p.setPen(QPen(kBorder, 1));
    p.setBrush(body);
    p.drawRoundedRect(all, 6, 6);

    const QRectF cap = m_collapsed ? all : QRectF(all.left(), all.top(), all.width(), CaptionHeight);
    // In the tall, narrow collapsed strip the gradient runs left to right; when expanded it runs
    // top to bottom.
    QLinearGradient capFill(cap.topLeft(), m_collapsed ? cap.topRight() : cap.bottomLeft());
    capFill.setColorAt(0, kCaptionTop);
    capFill.setColorAt(1, kCaptionBottom);
    QPainterPath path;
    path.addRoundedRect(cap, 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(capFill);
    p.drawPath(path);

    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The arrow points the way the panel moves on the next click.
    const QString arrow = m_collapsed ? QStringLiteral("\u25C0") : QStringLiteral("\u25B6");
    if (m_collapsed) {
        p.drawText(QRectF(cap.left(), cap.top() + 6, cap.width(), 20), Qt::AlignCenter, arrow);
        p.save();
        p.translate(cap.center());
        // After moving the origin to the centre and turning 90°, the text box swaps its width and
        // height, so the caption runs along the strip's length.
        p.rotate(90);
        p.drawText(QRectF(-cap.height() / 2, -cap.width() / 2, cap.height(), cap.width()), Qt::AlignCenter, m_caption);
        p.restore();
    } else {
        // The caption is right-aligned and the arrow left-aligned, both with 12 pixels of padding.
        p.drawText(cap.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, m_caption);
        p.drawText(cap.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, arrow);
    }
}
