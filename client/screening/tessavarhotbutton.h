#pragma once

#include <QWidget>

namespace qui {
class HotSpot;
}

// The artwork under a hot spot: a drawn button with a glyph and a caption. The
// hot spot (a qui::HotSpot, the control that reports the click) lies over the
// whole drawing; the drawing lights up while the pointer is over it.
class TessavarHotButton final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TessavarHotButton)

public:
    enum class Glyph { Apply, Reset, Export, Compare, Close, AddToList };
    enum class Style { Dark, Light, Accent };

    TessavarHotButton(qui::HotSpot *spot, const QString &caption, Glyph glyph, Style style, QWidget *parent = nullptr);

    qui::HotSpot *spot() const { return m_spot; }
    QString caption() const { return m_caption; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void drawGlyph(QPainter &p, const QRectF &box, const QColor &colour) const;

    qui::HotSpot *m_spot;
    QString m_caption;
    Glyph m_glyph;
    Style m_style;
};
