#pragma once

#include <QMainWindow>
#include <QString>

// The main window: the program's home screen and the holder of the state that
// every other window reads (data path, data folder, version state, the signed-in
// user and the current company).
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

    // The status bar's server panel, written by the host fail-over.
    void setServerPanelText(const QString &text);
    QString serverPanelText() const { return m_serverPanelText; }
    // The account and support hot spots become unavailable (primary server unreachable).
    void markDirectWritesUnavailable();
    bool directWritesUnavailable() const { return m_directWritesUnavailable; }

private:
    QString m_serverPanelText;
    bool m_directWritesUnavailable = false;
};
