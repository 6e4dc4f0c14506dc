#pragma once

#include "client/core/firstshowlook.h"

#include <QDialog>

class QFrame;
class TPictureWidget;
class TTitlePanel;
namespace qui {
class HotSpot;
}

// The picture window: a title panel over a stretched picture. It is shown
// beside the other windows, never modally.
class TimgViewerFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TimgViewerFrm(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TimgViewerFrm)

    TTitlePanel *Panel1;
    qui::HotSpot *Label5;  // close
    QFrame *Panel2;        // the picture's frame, 3 pixels
    TPictureWidget *Image1;

    // Shows the window without making it modal, or brings it up again.
    void showBeside();

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    FirstShowLook m_look; // the frame's sheet
};
