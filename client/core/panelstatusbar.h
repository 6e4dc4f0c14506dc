#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

// A status bar of fixed-width panels laid out from the leading edge (the right
// in a right-to-left window); the last panel runs on to the far end of the bar. A panel is drawn with the default look or, when
// it has a fill colour, filled with it by the program; its text stands on one
// line, centred vertically, at the trailing side of reading (the right edge).
class TPanelStatusBar final : public QWidget
{
    Q_OBJECT

public:
    explicit TPanelStatusBar(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TPanelStatusBar)

    static constexpr int BarHeight = 21;

    int addPanel(int width);
    int panelCount() const { return int(m_panels.size()); }
    void setPanelText(int index, const QString &text);
    QString panelText(int index) const;
    // An invalid colour draws the panel like the others.
    void setPanelFill(int index, const QColor &color);
    QColor panelFill(int index) const;
    QRect panelRect(int index) const;
    // The panel under `pos`, -1 when none.
    int panelAt(const QPoint &pos) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // A click anywhere on the bar, with the panel it fell in (-1: none).
    void clicked(int panel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Panel
    {
        int width = 0;
        QString text;
        QColor fill;
    };
    QList<Panel> m_panels;
};
