#pragma once

#include <QPixmap>
#include <QWidget>

#include <memory>

class PictureJob;

class QLabel;
class QProgressBar;

// The splash window shown while the windows are created and the start-up
// checks run: a picture, a one-line label and a progress bar.
class TSplashForm final : public QWidget
{
    Q_OBJECT

public:
    explicit TSplashForm(QWidget *parent = nullptr);
    ~TSplashForm() override;
    Q_DISABLE_COPY_MOVE(TSplashForm)

    QLabel *Label1;
    QProgressBar *ProgressBar1;

    // One step of the progress bar with `text` in the label, painted at once.
    void advance(const QString &text);
    // Shows the window and paints it at once.
    void showNow();
    // Draws the picture at `ratio` as the first paint does when the one
    // started by the constructor (on a worker, at the primary screen's pixel
    // ratio) does not fit.
    QPixmap paintPictureInPlace(qreal ratio) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture; // drawn once: the splash repaints at every step
    std::unique_ptr<PictureJob> m_pictureJob;
};
