#pragma once

#include <QPixmap>
#include <QWidget>

// The main window's picture: drawn once (Artwork::paintMainPicture) into a
// pixmap at the screen's pixel ratio and painted from it.
class TMainPicture final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PictureWidth = 1200;
    static constexpr int PictureHeight = 675;

    explicit TMainPicture(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TMainPicture)

    // The picture at one pixel per unit (for the benchmark and tests).
    static QImage render();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_cache;
};
