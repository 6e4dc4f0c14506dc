#pragma once

#include <QDialog>

class TPictureWidget;
namespace qui {
class HotSpot;
}

// The important-notes window: one picture with the notes and a close hot spot.
class Trules2Frm final : public QDialog
{
    Q_OBJECT

public:
    explicit Trules2Frm(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(Trules2Frm)

    TPictureWidget *Image1;
    qui::HotSpot *Label12; // close

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
