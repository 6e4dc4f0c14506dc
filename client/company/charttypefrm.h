#pragma once

#include "client/core/firstshowlook.h"

#include <QDialog>

class QComboBox;
class QWidget;

namespace qui {
class HotSpot;
}

// The chart-kind dialog of the hub's price hot spot: the line chart (result
// LineChart, the price chart window) or the candlestick chart (result
// Candlestick, the chart viewer), with the price kind and the span the user
// wants. Closing it gives neither result. It has no key handler of its own:
// Esc leaves it open. Its lists keep their choice for the whole run.
class TchartTypeFrm final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int Candlestick = 1000;
    static constexpr int LineChart = 2000;

    explicit TchartTypeFrm(QWidget *parent = nullptr);
    ~TchartTypeFrm() override;
    Q_DISABLE_COPY_MOVE(TchartTypeFrm)

    QWidget *Image1;          // the picture with the heading and the two buttons
    qui::HotSpot *Label1;     // the line-chart button (right)
    qui::HotSpot *Label8;     // the candlestick button (left)
    QComboBox *ComboBox2;     // price kind: 0 unadjusted, 1 adjusted
    QComboBox *ComboBox1;     // span: one week ... one year (the chart viewer's period)

    void Label1Click();
    void Label8Click();

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    FirstShowLook m_look; // the lists' font
};
