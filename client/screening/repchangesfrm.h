#pragma once

#include "client/screening/reportwindow.h"

class QTabWidget;
class QTableWidget;
class QWidget;

// The report arrivals of all companies: the companies whose latest monthly
// report (first tab) or interim statements (second tab) arrived within a range
// of days. It opens on today's arrivals; a double click on a row opens the
// company in the hub.
class TrepChangesFrm final : public TReportWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrepChangesFrm)

public:
    explicit TrepChangesFrm(QWidget *parent = nullptr);
    ~TrepChangesFrm() override;

    QTabWidget *PageControl1;
    QWidget *TabSheet1;         // "گزارشات عملکرد ماهانه"
    QWidget *TabSheet2;         // "صورتهای مالی میاندوره ای"
    QTableWidget *AdvStringGrid1; // monthly reports
    QTableWidget *AdvStringGrid2; // interim statements

    void FormShow();
    void Button1Click() override;
    // Fills both grids with the arrivals between two Unix times (decimal texts).
    void repUpdates(const QString &fromDate, const QString &toDate);
    void AdvStringGrid1DblClick(QTableWidget *grid);

    // Both grids empty: the titles and one empty row.
    void layoutGrids();

protected:
    void showEvent(QShowEvent *event) override;
};
