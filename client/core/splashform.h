#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QProgressBar;

// The splash window shown while the windows are created and the start-up
// checks run: a picture, a one-line label and a progress bar.
class TSplashForm final : public QWidget
{
    Q_OBJECT

public:
    explicit TSplashForm(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TSplashForm)

    QLabel *Label1;
    QProgressBar *ProgressBar1;

    // One step of the progress bar with `text` in the label, painted at once.
    void advance(const QString &text);
    // Shows the window and paints it at once.
    void showNow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture; // drawn once: the splash repaints at every step
};
