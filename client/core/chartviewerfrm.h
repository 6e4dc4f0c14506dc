#pragma once

#include "platform/ui/charts/chart.h"

#include <QDialog>
#include <QPointer>

class QVBoxLayout;
class TTitlePanel;

namespace qui {
class HotSpot;
}

// The chart enlargement window: a copy of a chart over the whole screen, under
// the shared title panel with the chart's title and a close hot spot. Each
// placement replaces the copy before it.
class TchartViewerFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TchartViewerFrm(QWidget *parent = nullptr);
    ~TchartViewerFrm() override;
    Q_DISABLE_COPY_MOVE(TchartViewerFrm)

    TTitlePanel *Panel1;       // the chart's title
    qui::HotSpot *Label5;      // close

    // Builds a copy of `source` (settings and series, value marks hidden)
    // filling the window, without showing it.
    qchart::Chart *placeCopy(const qchart::Chart &source);
    // The copy, then the window maximised and modal.
    void showEnlarged(const qchart::Chart &source);
    qchart::Chart *chart() const { return m_chart; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_chartArea;
    QVBoxLayout *m_chartLayout;
    QPointer<qchart::Chart> m_chart;
};
