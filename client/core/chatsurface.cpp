#include "client/core/chatsurface.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace {

constexpr int kMargin = 10;  // from the edges and between bubbles
constexpr int kPadding = 4;  // the bubble around its text
constexpr int kRounding = 5;

// A bubble's text in the form the painter breaks lines at.
QString drawnText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    out.replace(QLatin1Char('\n'), QChar::LineSeparator);
    out.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return out;
}

// The width a bubble's text wraps at in a surface `clientWidth` wide: the
// left half, less the margin.
int wrapWidth(int clientWidth)
{
    return std::max(1, clientWidth / 2 - kMargin);
}

// Word wrapping, right to left, aligned by kind; measuring and drawing use the
// same option, so a text wraps the same in both.
QTextOption textOption(ChatLine::Kind kind)
{
    QTextOption option(Qt::AlignAbsolute | Qt::AlignTop | (kind == ChatLine::Own ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::RightToLeft);
    return option;
}

// The size of `text` wrapped at `width`: its widest line and its height.
QSize measure(const QString &text, const QFont &font, int width, ChatLine::Kind kind)
{
    QTextLayout layout(text, font);
    layout.setTextOption(textOption(kind));
    layout.beginLayout();
    qreal widest = 0;
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        widest = std::max(widest, line.naturalTextWidth());
        height += line.height();
    }
    layout.endLayout();
    // A right-to-left line's trailing blank stands at its left end.
    const qreal blank = QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '));
    return QSize(std::min(width, int(std::ceil(widest + blank))), int(std::ceil(height)));
}

QFont surfaceFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(13);
    f.setBold(true);
    return f;
}

} // namespace

class TChatSurface::Canvas final : public QWidget
{
public:
    explicit Canvas(QWidget *parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        setPalette(white);
        setFont(surfaceFont());
    }

    QString header;
    int firstTop = kMargin;
    QList<ChatLine> lines;
    QList<QRect> rects;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setLayoutDirection(Qt::RightToLeft);
        p.setFont(font());
        if (!header.isEmpty()) {
            p.setPen(Qt::black);
            p.drawText(QRect(kMargin, 6, width() - 2 * kMargin, firstTop - 6),
                       int(Qt::AlignTop | Qt::AlignRight | Qt::AlignAbsolute), header);
        }
        for (qsizetype i = 0; i < lines.size() && i < rects.size(); ++i) {
            const QRect &r = rects.at(i);
            const ChatLine::Kind kind = lines.at(i).kind;
            p.setPen(QPen(fillColor(kind).darker(125), 1));
            p.setBrush(fillColor(kind));
            p.drawRoundedRect(QRectF(r.adjusted(-kPadding, -kPadding, kPadding, kPadding)), kRounding, kRounding);
            // Drawn in the box it was measured in, so that it wraps the same.
            const int wrap = wrapWidth(width());
            const QRectF box(kind == ChatLine::Own ? r.left() + r.width() - wrap : r.left(), r.top(), wrap, r.height());
            p.setPen(Qt::black);
            p.drawText(box, drawnText(lines.at(i).text), textOption(kind));
        }
    }
};

TChatSurface::TChatSurface(QWidget *parent) : QScrollArea(parent), m_canvas(new Canvas(this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    setWidget(m_canvas);
    setFocusPolicy(Qt::NoFocus);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(white);
}

TChatSurface::~TChatSurface() = default;

void TChatSurface::setHeader(const QString &text, int firstTop)
{
    m_canvas->header = text;
    m_canvas->firstTop = firstTop;
    relayout();
}

QString TChatSurface::header() const
{
    return m_canvas->header;
}

void TChatSurface::setLines(const QList<ChatLine> &lines, ScrollTo scrollTo)
{
    m_canvas->lines = lines;
    relayout();
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(scrollTo == ScrollTo::End ? bar->maximum() : bar->minimum());
}

QList<ChatLine> TChatSurface::lines() const
{
    return m_canvas->lines;
}

QList<QRect> TChatSurface::bubbleRects() const
{
    return m_canvas->rects;
}

int TChatSurface::clientWidth() const
{
    return m_canvas->width();
}

QColor TChatSurface::fillColor(ChatLine::Kind kind)
{
    // Windows colours $BBGGRR: clMoneyGreen $C0DCC0, clSkyBlue $F0CAA6.
    return kind == ChatLine::Own ? QColor(0xC0, 0xDC, 0xC0) : QColor(0xA6, 0xCA, 0xF0);
}

QList<QRect> TChatSurface::layout(const QList<ChatLine> &lines, int clientWidth, int firstTop, const QFont &font)
{
    QList<QRect> rects;
    rects.reserve(lines.size());
    int top = firstTop;
    const int width = wrapWidth(clientWidth);
    for (const ChatLine &line : lines) {
        const QSize size = measure(drawnText(line.text), font, width, line.kind);
        QRect r(QPoint(kMargin, top), size);
        if (line.kind == ChatLine::Own)
            r.moveRight(clientWidth - kMargin - 1);
        rects.append(r);
        top = r.bottom() + 1 + kMargin;
    }
    return rects;
}

void TChatSurface::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

void TChatSurface::relayout()
{
    // The bubbles take the surface's width, less the scroll bar when they are
    // taller than the surface.
    const QRect area = contentsRect();
    auto contentHeight = [this](const QList<QRect> &r) {
        return r.isEmpty() ? m_canvas->firstTop : r.last().bottom() + 1 + kMargin;
    };
    int width = area.width();
    QList<QRect> rects = layout(m_canvas->lines, width, m_canvas->firstTop, m_canvas->font());
    if (contentHeight(rects) > area.height()) {
        width = area.width() - verticalScrollBar()->sizeHint().width();
        rects = layout(m_canvas->lines, width, m_canvas->firstTop, m_canvas->font());
    }
    m_canvas->rects = rects;
    m_canvas->resize(width, std::max(contentHeight(rects), area.height()));
    m_canvas->update();
}
