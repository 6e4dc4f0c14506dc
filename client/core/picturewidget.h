#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

// A picture drawn by a function at its design size, kept once drawn and
// stretched to the widget's size.
class TPictureWidget final : public QWidget
{
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter &)>;

    TPictureWidget(const QSize &designSize, Painter paint, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TPictureWidget)

    QSize designSize() const { return m_size; }
    // Draws the picture again (after what it shows changed).
    void invalidate();
    // The picture at its design size.
    QImage render() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_size;
    Painter m_paint;
    QPixmap m_cache;
};
