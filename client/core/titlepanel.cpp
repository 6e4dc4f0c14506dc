/*
 * Draws the amber title bar shared by several windows and places its parts. Hot spots are added
 * left to right from the left margin, a chart-line picture follows them, the mark sits at the
 * right end, and the bold title label is centred in the room between the two pictures. setTitle,
 * addHotSpot and resizes place the title at once when the panel is visible, else mark it pending
 * for showEvent or titleLabel. paintEvent paints the background, a plate behind the label's
 * current geometry, both pictures, and a button face with its caption under each hot spot.
 */
#include "client/core/titlepanel.h"

#include "platform/ui/hotspot.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

const QColor kPlate(0x0B, 0x1F, 0x36);
const QColor kInfoBk(0xFF, 0xFF, 0xE1); // the system's tooltip background colour
constexpr int kMargin = 10;
constexpr int kGap = 8;
constexpr int kMarkWidth = 40;      // the mark's three bars
constexpr int kChartLineWidth = 46; // the chart line beside the hot spots

// Rising bars, the program's mark, standing on `base`.
void paintMark(QPainter &p, const QPointF &base)
{
    const QColor bars[] = {QColor(0x0F, 0x7B, 0x73), QColor(0x1E, 0x5F, 0xA8), kPlate};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // Bars 14, 24 and 34 high, 9 wide and 13 apart, so the three span 35 of the 40 pixels kept
        // for the mark.
        const qreal h = 14 + i * 10;
        p.setBrush(bars[i]);
        p.drawRoundedRect(QRectF(base.x() + i * 13, base.y() - h, 9, h), 2, 2);
    }
}

// A small rising chart line with its dots.
void paintChartLine(QPainter &p, const QRectF &box)
{
    // The line climbs from 6 pixels above the box's bottom to 4 below its top, with a dip at 55
    // percent of the width.
    const QPointF pts[] = {{box.left(), box.bottom() - 6},
                           {box.left() + box.width() * 0.3, box.bottom() - box.height() * 0.45},
                           {box.left() + box.width() * 0.55, box.bottom() - box.height() * 0.3},
                           {box.right(), box.top() + 4}};
    p.setPen(QPen(kPlate, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(pts, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(kPlate);
    for (const QPointF &pt : pts)
        p.drawEllipse(pt, 3.5, 3.5);
}

} // namespace

TTitlePanel::TTitlePanel(QWidget *parent) : QWidget(parent), m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("TitlePanel"));
    setFixedHeight(PanelHeight);
    // paintEvent fills the whole rectangle first, so Qt need not erase the background before it.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_title->setObjectName(QStringLiteral("TitleLabel"));
    QFont f = QApplication::font();
    f.setPixelSize(16);
    f.setBold(true);
    m_title->setFont(f);
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, kInfoBk);
    m_title->setPalette(pal);
    m_title->setAlignment(Qt::AlignCenter);
    // Clicks on the title pass through the label to the panel.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor TTitlePanel::panelColor()
{
    return QColor(0xF3, 0xC9, 0x01);
}

void TTitlePanel::setTitle(const QString &title)
{
    m_titleText = title;
    placeTitle();
    update();
}

qui::HotSpot *TTitlePanel::addHotSpot(const QString &name, const QString &caption, const QString &hint)
{
    auto *spot = new qui::HotSpot(this);
    spot->setObjectName(name);
    if (!hint.isEmpty())
        spot->setHint(hint);
    // With a margin of 10, width 120 and gap 8, the spots start at x 10, 138, 266; each is (73 -
    // 35) / 2 = 19 from the top.
    const int x = kMargin + int(m_spots.size()) * (HotSpotWidth + kGap);
    spot->setGeometry(x, (PanelHeight - HotSpotHeight) / 2, HotSpotWidth, HotSpotHeight);
    m_spots.append({spot, caption});
    // A new spot moves the title's left limit, so the title is placed again.
    placeTitle();
    update();
    return spot;
}

QLabel *TTitlePanel::titleLabel() const
{
    // Lets a caller asking before the first show get a placed and elided label.
    if (m_titlePending)
        const_cast<TTitlePanel *>(this)->layOutTitle();
    return m_title;
}

void TTitlePanel::placeTitle()
{
    if (isVisible())
        layOutTitle();
    else
        m_titlePending = true;
}

void TTitlePanel::layOutTitle()
{
    m_titlePending = false;
    // Centred on the panel, but never over the pictures: the chart line after
    // the hot spots on the left and the mark on the right.
    const int left = spotsEnd() + kChartLineWidth + 2 * kGap;
    // With two spots and a width of 896: left = 266 + 46 + 16 = 328 and right = 896 - 10 - 40 - 16
    // = 830, leaving 502 pixels of room.
    const int right = width() - kMargin - kMarkWidth - 2 * kGap;
    const int room = qMax(right - left, 0);
    const QFontMetrics metrics(m_title->font());
    const int padding = 48;
    const int needed = metrics.horizontalAdvance(m_titleText) + padding;
    const int w = qMin(room, needed);
    m_title->setText(needed <= room ? m_titleText
                                    : metrics.elidedText(m_titleText, Qt::ElideRight, qMax(room - padding, 0)));
    // The centre is clamped to [left, right - w], or to left when the room is smaller than w: at
    // width 896 with w 300 the centre 298 is below 328, so x is 328.
    const int x = qBound(left, (width() - w) / 2, qMax(left, right - w));
    // A 40-pixel label centred vertically: (73 - 40) / 2 = 16.
    m_title->setGeometry(x, (PanelHeight - 40) / 2, w, 40);
}

int TTitlePanel::spotsEnd() const
{
    // Includes the gap after the last spot; with no spots it is the margin alone.
    return kMargin + int(m_spots.size()) * (HotSpotWidth + kGap);
}

void TTitlePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTitle();
}

void TTitlePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Places a title whose change arrived while the panel was hidden.
    if (m_titlePending)
        layOutTitle();
}

void TTitlePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), panelColor());
    // A lighter band along the top and a dark line along the bottom.
    p.fillRect(QRect(0, 0, width(), 3), QColor(255, 255, 255, 70));
    p.fillRect(QRect(0, height() - 2, width(), 2), QColor(0, 0, 0, 45));

    // The title's plate, so that the light title reads on the amber.
    if (!m_titleText.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(kPlate);
        // The plate follows the label's last placed geometry, inset 2 pixels at top and bottom.
        p.drawRoundedRect(QRectF(m_title->geometry()).adjusted(0, 2, 0, -2), 18, 18);
    }

    // The pictures: the mark at the right end, a chart line beside the hot spots.
    paintMark(p, QPointF(width() - kMargin - kMarkWidth, PanelHeight - 16));
    // The chart box starts 6 pixels past the spots and spans y 18 to 54.
    paintChartLine(p, QRectF(spotsEnd() + 6, 18, kChartLineWidth, 36));

    // The buttons under the hot spots.
    QFont f = QApplication::font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    for (const Spot &s : std::as_const(m_spots)) {
        // Inset by half a pixel so the 1-pixel border falls inside the spot's rectangle.
        const QRectF r = QRectF(s.spot->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.setBrush(kPlate);
        p.drawRoundedRect(r, 8, 8);
        p.setPen(kInfoBk);
        p.drawText(r, Qt::AlignCenter, s.caption);
    }
}

void layOutTitledWindow(QWidget *window, TTitlePanel *panel, QWidget *content)
{
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    // Stretch 1 gives the content all extra height above the fixed-height panel.
    layout->addWidget(content, 1);
    window->setMinimumSize(700, 500);
}
