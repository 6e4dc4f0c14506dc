#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QTableView;
class TTitlePanel;
namespace qdata {
class DataSetModel;
}
namespace qui {
class HotSpot;
}

// The version window: the installed version and the released versions with
// their notes, newest first, and the start of the updater.
class TupdatesFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TupdatesFrm(QWidget *parent = nullptr);
    ~TupdatesFrm() override;
    Q_DISABLE_COPY_MOVE(TupdatesFrm)

    TTitlePanel *TitlePanel;
    qui::HotSpot *Label2; // close
    qui::HotSpot *Label4; // install
    QLabel *Panel1;       // the installed version
    QTableView *DBGrid1;  // the released versions

    // The show handler: the installed version and the list, newest first.
    void FormShow();
    // Install: the question when no upgrade is needed, then the updater.
    void Label4Click();

    // The updater beside the program, and its arguments: the data folder and
    // the latest version, each one argument.
    static QString updaterPath();
    static QStringList updaterArguments(const QString &dataFolder, const QString &version);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qdata::DataSetModel *m_model;
};
