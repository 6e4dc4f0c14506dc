/*
 * Keeps a list of panels, each with a width, text and optional fill, and draws them as sunken
 * boxes along the bar. panelRect turns an index into a rectangle, and paintEvent, panelAt and the
 * setters' repaints all go through it, so the rules of the leading edge, the stretched last panel
 * and right-to-left mirroring are kept in one place. Setters repaint only the panel they change; a
 * left-button release is reported with the panel index from panelAt.
 */
#include "client/core/panelstatusbar.h"

#include <QMouseEvent>
#include <QPainter>

TPanelStatusBar::TPanelStatusBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(BarHeight);
    setAutoFillBackground(true);
}

int TPanelStatusBar::addPanel(int width)
{
    m_panels.append(Panel{width, {}, {}});
    update();
    return int(m_panels.size()) - 1;
}

void TPanelStatusBar::setPanelText(int index, const QString &text)
{
    // Out-of-range indexes are ignored here, and the getters give an empty string or an invalid
    // colour for them.
    if (index < 0 || index >= m_panels.size())
        return;
    m_panels[index].text = text;
    update(panelRect(index));
}

QString TPanelStatusBar::panelText(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels.at(index).text : QString();
}

void TPanelStatusBar::setPanelFill(int index, const QColor &color)
{
    if (index < 0 || index >= m_panels.size())
        return;
    m_panels[index].fill = color;
    update(panelRect(index));
}

QColor TPanelStatusBar::panelFill(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels.at(index).fill : QColor();
}

QRect TPanelStatusBar::panelRect(int index) const
{
    if (index < 0 || index >= m_panels.size())
        return {};
    // The start is the sum of the widths before the panel: with widths 100, 150 and 200, panel 2
    // starts at 250.
    int start = 0;
    for (int i = 0; i < index; ++i)
        start += m_panels.at(i).width;
    int w = m_panels.at(index).width;
    // The last panel reaches the far end of the bar, as the platform's status
    // bar draws it; its width is the least it gets.
    if (index == m_panels.size() - 1)
        w = qMax(w, width() - start);
    // Mirrored in right-to-left: on a 600-wide bar panel 0 lies at x 500 to 599, and the last
    // panel (start 250, stretched to 350) at x 0 to 349.
    const int left = layoutDirection() == Qt::RightToLeft ? width() - start - w : start;
    return QRect(left, 0, w, height());
}

int TPanelStatusBar::panelAt(const QPoint &pos) const
{
    for (int i = 0; i < m_panels.size(); ++i) {
        if (panelRect(i).contains(pos))
            return i;
    }
    return -1;
}

QSize TPanelStatusBar::sizeHint() const
{
    // Sum of the set widths; the last panel's stretch is not counted.
    int w = 0;
    for (const Panel &p : m_panels)
        w += p.width;
    return QSize(w, BarHeight);
}

void TPanelStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Window));
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_panels.size(); ++i) {
        const Panel &p = m_panels.at(i);
        // Inset by a pixel at the sides so neighbouring panels' edges leave a gap.
        const QRect r = panelRect(i).adjusted(1, 2, -1, -1);
        if (p.fill.isValid())
            painter.fillRect(r, p.fill);
        // A sunken panel edge.
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.setPen(pal.color(QPalette::WindowText));
        const QRect textRect = r.adjusted(4, 0, -4, 0);
        const Qt::Alignment align = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        // A text wider than its panel is drawn smaller, down to a readable size.
        QFont f = font();
        // Shrinks by half a point while too wide, stopping at 6.5 points; text still too wide is
        // cut with an ellipsis below. A font set in pixels reports -1 as its point size, so it is
        // not shrunk.
        while (QFontMetrics(f).horizontalAdvance(p.text) > textRect.width() && f.pointSizeF() > 6.5)
            f.setPointSizeF(f.pointSizeF() - 0.5);
        painter.setFont(f);
        painter.drawText(textRect, int(align) | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(p.text, Qt::ElideRight, textRect.width()));
        // Restores the widget's font for the next panel.
        painter.setFont(font());
    }
}

void TPanelStatusBar::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that started on the bar but is released outside it emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked(panelAt(event->position().toPoint()));
    QWidget::mouseReleaseEvent(event);
}
