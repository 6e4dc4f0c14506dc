#pragma once

#include <QPixmap>
#include <QWidget>

// The hub's artwork: the symbol box's caption, and for each hot spot an icon
// and the name of what it opens, drawn at the hot spots' rectangles. Drawn
// once per size and font, then blitted.
class PropPicture final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PropPicture)

public:
    explicit PropPicture(QWidget *parent = nullptr);

    // Dims the at-a-glance tile while its hot spot is disabled.
    void setAtAGlanceAvailable(bool available);
    bool atAGlanceAvailable() const { return m_atAGlance; }

    // The whole picture as drawn now (for tests and the picture itself).
    QPixmap render() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    mutable QPixmap m_cache;
    bool m_atAGlance = true;
};
