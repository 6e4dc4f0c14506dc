#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QTableWidget;
namespace qjson {
class Value;
}
namespace qui {
class HotSpot;
class WaitBox;
}

// The at-a-glance window ("در یک نگاه"): the current company's market snapshot
// from the company-data service (group 1): title, trading status, prices of
// the day, trade counts and volumes, EPS, P/E, P/S, NAV and P/NAV, the fiscal
// year's end, the order book and the day's buys and sells of individuals and
// institutions. Every show asks the service again; a failed or refused
// request closes the window right after it shows.
class TcompanyInfo3Frm final : public QDialog
{
    Q_OBJECT

public:
    explicit TcompanyInfo3Frm(QWidget *parent = nullptr);
    ~TcompanyInfo3Frm() override;
    Q_DISABLE_COPY_MOVE(TcompanyInfo3Frm)

    // The current company's industry: set by the fill (from the company list)
    // and by the hub's peers request; shown by the peer comparison.
    QString indus;

    // Controls.
    QFrame *HeaderPanel;
    qui::HotSpot *Label32;   // close
    QLabel *Panel1;          // the title line
    QFrame *Panel7;
    QLabel *Label28;         // trading status
    QFrame *Panel2;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11,
        *Label12, *Label13, *Label14, *Label15, *Label16, *Label17, *Label18, *Label20, *Label21, *Label27,
        *Label29, *Label30, *Label34, *Label35, *Label36;
    QFrame *Panel3;
    QTableWidget *StringGrid1;   // demand
    QTableWidget *StringGrid2;   // supply
    QFrame *Panel4;
    QTableWidget *StringGrid3;   // buys
    QTableWidget *StringGrid4;   // sells

    // The show handler: the request, the fill, and the close when the
    // request failed or was refused.
    void FormShow();
    // The fill of one show (algorithm of the window); raises EConvertError
    // when a value that must be a number is not one, after clearing.
    void Fill();

    // The pieces, for the fill and for tests.
    void setGridTitles();
    // Every label back to its prefix alone and every grid cell empty, as for
    // an empty reply: nothing of an earlier company stays.
    void clearView();
    // The labels, the P/NAV, the order book and the buys and sells from a
    // parsed reply; stops with EConvertError at the first value that must be
    // a number and is not.
    void fillFrom(const qjson::Value &root);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    QString m_fiscalYear;
    qui::WaitBox *m_wait = nullptr;   // the show's wait box while it is open
};
