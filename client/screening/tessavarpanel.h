#pragma once

#include <QFrame>
#include <QString>

class QVBoxLayout;

// A collapsible side panel: a caption bar on top and a body below it. A click
// on the caption collapses the panel to a narrow strip that shows the caption
// upright, or expands it again to its full width.
class TessavarPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TessavarPanel)

public:
    explicit TessavarPanel(const QString &caption, int expandedWidth, QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }
    QVBoxLayout *bodyLayout() const { return m_bodyLayout; }

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    void expand() { setCollapsed(false); }
    void collapse() { setCollapsed(true); }
    void toggle() { setCollapsed(!m_collapsed); }

    // Height of the caption bar; a press inside it toggles the panel.
    static constexpr int CaptionHeight = 34;
    static constexpr int CollapsedWidth = 34;

Q_SIGNALS:
    void collapsedChanged(bool collapsed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect captionRect() const;

    QString m_caption;
    int m_expandedWidth;
    bool m_collapsed = false;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
};
