#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

// A window's picture drawn by a function of ours: drawn once per size into a
// pixmap at the screen's pixel ratio and painted from it.
class TDrawnPicture final : public QWidget
{
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter &painter, const QSize &size)>;

    TDrawnPicture(Painter painter, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TDrawnPicture)

    // The picture at one pixel per unit.
    QImage render() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Painter m_painter;
    QPixmap m_cache;
};
