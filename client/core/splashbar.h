#pragma once

#include <QColor>
#include <QProgressBar>

#include <future>
#include <memory>
#include <vector>

class QStyleOptionProgressBar;

// The splash's progress bar. The splash repaints it at every step while the
// windows are made, and the style's bar (Fusion's rounded, antialiased
// outlines and gradient) costs about as much as the rest of a step. After its
// first paint the bar draws the picture of each value from the one shown to
// the end on a worker, over the backdrop its window paints beneath it, and a
// paint of a value already drawn copies the picture instead; any other paint
// (another size, state, palette, style, pixel ratio, or a value not drawn) is
// the style's own, and draws the pictures again from there when the bar's
// looks changed. A hidden bar's worker stops and its pictures go.
class TSplashBar final : public QProgressBar
{
    Q_OBJECT

public:
    explicit TSplashBar(QWidget *parent = nullptr);
    ~TSplashBar() override;
    Q_DISABLE_COPY_MOVE(TSplashBar)

    // The colour the window paints under the bar; pictures are drawn only when
    // it is set.
    void setBackdrop(const QColor &colour) { m_backdrop = colour; }

    // For tests: waits for the worker; true when it drew every value from the
    // one it started at.
    bool waitForPictures();
    // Paints that copied a picture.
    int picturesCopied() const { return m_copied; }

    struct Pictures;

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool paintPicture(const QStyleOptionProgressBar &option);
    void startPictures(const QStyleOptionProgressBar &option);
    void stopPictures();

    QColor m_backdrop;
    std::shared_ptr<Pictures> m_pictures;
    std::vector<std::shared_future<void>> m_stopped; // workers told to stop, maybe still drawing
    int m_starts = 0;
    int m_copied = 0;
};
