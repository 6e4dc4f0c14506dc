#include "client/core/chatsurface.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {

constexpr int kMargin = 10;  // from the edges and between bubbles
constexpr int kPadding = 4;  // the bubble around its text
constexpr int kRounding = 5;

// A bubble's text in the form the painter breaks lines at.
QString drawnText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

int textFlags(ChatLine::Kind kind)
{
    return int(Qt::TextWordWrap | Qt::AlignTop | Qt::AlignAbsolute
               | (kind == ChatLine::Own ? Qt::AlignRight : Qt::AlignLeft));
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
            p.setPen(Qt::black);
            p.drawText(r, textFlags(kind), drawnText(lines.at(i).text));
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
    const QFontMetrics metrics(font);
    QList<QRect> rects;
    rects.reserve(lines.size());
    int top = firstTop;
    const int right = clientWidth / 2;
    for (const ChatLine &line : lines) {
        const QRect box(kMargin, top, std::max(1, right - kMargin), 1 << 20);
        const QRect measured = metrics.boundingRect(box, textFlags(line.kind), drawnText(line.text));
        QRect r(kMargin, top, std::min(measured.width(), box.width()), measured.height());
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
