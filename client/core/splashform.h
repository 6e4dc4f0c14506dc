#pragma once

#include <QPixmap>
#include <QWidget>

#include <future>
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

    // Starts the picture before the window exists, for the program's start:
    // the worker draws all but the texts at once and the texts once
    // `textsMayStart` is ready (the program's font is set by then). The next
    // splash made takes it instead of starting its own; dropPreparedPicture
    // lets go of one never taken.
    static void preparePicture(std::shared_future<void> textsMayStart);
    static void dropPreparedPicture();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture; // drawn once: the splash repaints at every step
    std::unique_ptr<PictureJob> m_pictureJob;
};
