#pragma once

#include "client/screening/reportwindow.h"

class QTableWidget;

namespace reports {
struct ListReports;
}

// The report arrivals of the watch list's symbols. Opened from the watch-list
// window; its show button runs the watch list's report search
// (TmyQuarvelFrm::myQuarvelUpdates), which fills this grid. A double click on
// a row opens the company in the hub.
class TmyRepChangesFrm final : public TReportWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TmyRepChangesFrm)

public:
    explicit TmyRepChangesFrm(QWidget *parent = nullptr);
    ~TmyRepChangesFrm() override;

    QTableWidget *AdvStringGrid1;

    void FormShow();
    void Button1Click() override;
    void AdvStringGrid1DblClick();

    // The grid's four titles, each column 150 pixels, and `rows` empty rows.
    void layoutGrid(int rows);
    // The search's result: the monthly reports, then the interim statements.
    void fillGrid(const reports::ListReports &found);

protected:
    void showEvent(QShowEvent *event) override;
};
