#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The lost-connection dialog: reconnect (OK) or leave the program (Cancel).
// It has no close box, and Esc does not close it, so the user answers with
// one of the two buttons.
class TdisconnectFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TdisconnectFrm(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TdisconnectFrm)

    QLabel *Label1;
    QLabel *Label2;
    QPushButton *Button1; // reconnect: OK
    QPushButton *Button2; // leave: Cancel

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
