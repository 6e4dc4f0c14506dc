#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSplitter;
class QTableView;
class CompaniesGridDelegate;

namespace qdata {
class DataSet;
class DataSetModel;
}
namespace qui {
class HotSpot;
}

// The company browser: the industries over the companies, where the user finds
// a company by industry or symbol and chooses it (it becomes the current
// company and the browser closes with OK; the main window then shows the hub)
// or adds it to the watch list.
class TcompaniesFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TcompaniesFrm(QWidget *parent = nullptr);
    ~TcompaniesFrm() override;
    Q_DISABLE_COPY_MOVE(TcompaniesFrm)

    // Set by the browser loop: true when the browser closed without a choice,
    // so that the next show reloads a closed company list.
    bool needOpenTables = false;

    // Controls.
    QFrame *HeaderPanel;
    qui::HotSpot *Label5;     // close
    qui::HotSpot *Label3;     // choose
    QFrame *SearchPanel;
    QLineEdit *Edit1;
    QCheckBox *CheckBox1;     // show the companies of the selected industry
    QFrame *Panel5;           // industries
    QTableView *DBGrid1;
    QSplitter *Splitter1;
    QFrame *CompaniesPanel;
    qui::HotSpot *Label2;     // add to the watch list
    QTableView *DBGrid2;

    // Handlers, callable by tests.
    void FormShow();
    void FormClose();
    void CheckBox1Click();
    void Edit1Change();
    void choose();                       // Label3, double click, Enter
    void Label2Click();                  // add to the watch list
    void DBGrid1TitleClick(int column);
    void DBGrid2TitleClick(int column);

    qdata::DataSetModel *industriesModel() const { return m_industries; }
    qdata::DataSetModel *companiesModel() const { return m_companies; }
    CompaniesGridDelegate *companiesDelegate() const { return m_companiesDelegate; }

    // Every close goes through here.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The lists of the data path: the server's, or the local tables.
    qdata::DataSet *companiesList() const;
    qdata::DataSet *industriesList() const;

    bool previewKey(QKeyEvent *event);
    void buildGrids();

    qdata::DataSetModel *m_industries;
    qdata::DataSetModel *m_companies;
    CompaniesGridDelegate *m_companiesDelegate;
    bool m_inSearch = false;
};
