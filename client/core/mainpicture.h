#pragma once

#include <QPixmap>
#include <QWidget>

// The main window's picture: drawn once (Artwork::paintMainPicture) into a
// pixmap at the screen's pixel ratio and painted from it. The program block
// has it drawn on a worker while the windows are made (prepare); the first
// paint takes that picture when the ratio matches and draws in place when not.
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
    // Starts drawing the picture at the primary screen's pixel ratio for the
    // first paint of the window; dropPrepared lets go of one never taken.
    static void prepare();
    static void dropPrepared();
    // Draws the cached picture at `ratio` into `pixmap`, as the window's first
    // paint does without a prepared one.
    static void paintInPlace(QPixmap &pixmap, qreal ratio);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_cache;
};
