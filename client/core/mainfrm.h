#pragma once

#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class TMainPicture;
class TPanelStatusBar;
namespace qdata {
class DataSet;
}
namespace qui {
class HotSpot;
class WaitBox;
}

// The main window: the program's home screen and the holder of the state that
// every other window reads (data path, data folder, version state, the signed-in
// user and the current company). A picture carries invisible hot spots that open
// the areas of the program; a status bar shows the date, the version state and
// the server connection.
class TmainFrm final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TmainFrm(QWidget *parent = nullptr);
    ~TmainFrm() override;
    Q_DISABLE_COPY_MOVE(TmainFrm)

    // Program state.
    QString Server_type = QStringLiteral("Internet");
    QString files_path;
    bool need_upgrade = false;
    QString serverVer;
    QString canslim_percent;

    // The signed-in user.
    QString u_name;
    QString u_family;
    QString u_order_id;
    QString u_mail;
    QString u_tel;

    // The current company.
    QString namad_name;
    QString namad_url;
    QString namad_code;
    QString namad_nav;
    QString namad_TSECode;
    QString namad_type;
    QString namad_InsCode;
    QString namad_industry;
    QString namad_shenavar;
    QString namad_market2;
    QString mah_rep;
    QString fasl_rep;
    QString ind_rate;

    // The window of the open wait box, nullptr when none (the slot of
    // platform/ui that the program-wide handler closes).
    QWidget *activeHandle() const;

    // Controls.
    TMainPicture *Image1;
    QWidget *Panel1;       // over the picture, holds the hot spots
    qui::HotSpot *Label1;  // account
    qui::HotSpot *Label2;  // help
    qui::HotSpot *Label3;  // about
    qui::HotSpot *Label4;  // watch list
    qui::HotSpot *Label5;  // support chat
    qui::HotSpot *Label6;  // screening
    qui::HotSpot *Label7;  // company browser
    qui::HotSpot *Label8;  // version history
    qui::HotSpot *Label9;  // the exchange's market chart page
    qui::HotSpot *Label10; // meetings of all companies
    qui::HotSpot *Label11; // notes
    qui::HotSpot *Label12; // close
    qui::HotSpot *Label13; // report arrivals
    QLabel *Label14;       // the unread-replies mark
    TPanelStatusBar *StatusBar1;
    QTimer *Timer1;        // keep-alive

    enum StatusPanel { DatePanel = 0, VersionPanel = 1, ServerPanel = 2 };

    // Creation handler: the exception route, the data path, the OpenSSL check.
    // False when the check ended the program.
    bool FormCreate();
    // Show handler: the data folder, the start window, then the notices, the
    // watch list, the chart colours and the reply mark. Runs once, after the
    // first show, when runsStartupOnShow is set.
    void FormShow();
    bool runsStartupOnShow = true;
    // The show handler after the start window closed: the wait box over the
    // other notices, the growth threshold, the watch list, the chart colours
    // and the reply mark.
    void afterSignIn();

    // The status bar's panels.
    void setServerPanelText(const QString &text);
    QString serverPanelText() const;
    void writeDatePanel(double interntetTime);
    void writeVersionPanel();
    QString versionPanelText() const;
    QColor versionPanelColor() const;

    // The account and support hot spots become unavailable (primary server unreachable).
    void markDirectWritesUnavailable();
    bool directWritesUnavailable() const;

    // Start-up steps of the show handler, one by one.
    bool createDataFolder();
    void showOtherNotices();
    // The reply mark: visible exactly when `replies` holds a row.
    void readReplyMark();
    void refreshReplyMarkAfterChat();
    void setReplyMark(const qdata::DataSet &replies);

    // The watch-list restore, the chart colours and the growth threshold are
    // given by the windows that own them; each does nothing until it is set.
    std::function<void()> restoreWatchListHandler;
    std::function<void()> applyChartColorsHandler;
    std::function<QString()> canslimPercentSource;
    void restoreWatchList();
    // The series colours of every chart of window `f` in "setting.qvl" of the
    // data folder: saved by the colour editor, loaded at start-up.
    void saveChartColor(QWidget *f);
    void loadChartColor(QWidget *f);
    // Releases the show handler's wait box (the watch-list restore calls it
    // after reading the list and before saving it).
    void releaseWaitBox();

    // The keep-alive tick.
    void Timer1Timer();
    // Sets the connections to the data path (every key but F2, and the start
    // window's keys): the local connection open and the data connection
    // closed on the path "Local", the other way round otherwise. The start
    // window also opens every table and query of the local data module.
    void followDataPath(bool openLocalData = false);

    // Hot spot and status bar handlers.
    void Label1Click();
    void Label2Click();
    void Label3Click();
    void Label4Click();
    void Label5Click();
    void Label6Click();
    void Label7Click();
    void Label8Click();
    void Label9Click();
    void Label10Click();
    void Label11Click();
    void Label12Click();
    void Label13Click();
    void StatusBar1Click(int panel);

Q_SIGNALS:
    // The show handler is through: the main window is ready for the user.
    void startupFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createHotSpots();
    qui::HotSpot *hotSpot(const char *name, const QRect &place, const QString &hint);

    bool m_startupDone = false;
    std::unique_ptr<qui::WaitBox> mm; // the show handler's wait box
};
