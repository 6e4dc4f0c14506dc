#pragma once

#include <QDialog>

// The opener of the price chart window: it takes the price kind chosen in the
// chart-kind dialog, loads and builds the charts, then shows the window
// maximised and modally. Its own window is never shown: the hub runs it for
// the line-chart result through exec() (it registers as the hub's price
// chart), and exec() returns the price chart window's result.
class ToneViewFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit ToneViewFrm(QWidget *parent = nullptr);
    ~ToneViewFrm() override;
    Q_DISABLE_COPY_MOVE(ToneViewFrm)

    // `sender`: the calling hub. Returns the price chart window's result.
    int Button1Click(QWidget *sender);

    int exec() override;
};
