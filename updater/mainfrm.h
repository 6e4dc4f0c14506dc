#pragma once

#include "updater/downloadjob.h"
#include "updater/updatersettings.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QTimer;
namespace qui {
class HotSpot;
}

namespace venmoran {

// The updater's window. Started with the data folder and the new version, it
// checks the folder and the free space, downloads the package into the
// folder's "docs" subfolder with its progress, checks the publisher's
// signature and, once the user confirms, opens the package. It may close only
// when it is done (closeForm); until then close requests are refused.
class TmainFrm final : public QWidget
{
    Q_OBJECT

public:
    // `arguments`: the program's arguments without its own name.
    explicit TmainFrm(const QStringList &arguments, QWidget *parent = nullptr);
    ~TmainFrm() override;
    Q_DISABLE_COPY_MOVE(TmainFrm)

    // Window fields.
    qint64 FSize = 0;    // the package's size from SIZE
    qint64 WorkMax = 0;  // the size the progress is computed against
    bool closeForm = true;

    QWidget *Panel1;       // header
    qui::HotSpot *Label12; // cancel
    QLabel *Label1;        // what is going on
    QLabel *Label7;        // percent
    QProgressBar *ProgressBar1;
    QTimer *Timer1;

    QString folder() const { return m_folder; }
    QString version() const { return m_version; }
    QString docsFolder() const;
    QString packagePath() const;
    QString partialPath() const;
    const UpdaterSettings &settings() const { return m_settings; }

    // Show handler: without both arguments, or with a version older than this
    // build, the program ends; else closing is refused and the timer runs.
    void FormShow();
    // The timer's single run: settings, folder, free space, older package, download.
    void Timer1Timer();

    // The steps of the timer; each false one has ended the program.
    bool loadSettings(const QString &path);
    bool makeDocsFolder();
    bool checkFreeSpace();
    void deleteOlderPackage();
    void DownloadFromFtp(const QString &host, const QString &user, const QString &password,
                         const QString &remoteFile, const QString &localFile);

    // Progress: the start of the transfer and each report.
    void workBegin(qint64 workMax);
    void work(qint64 transferred);
    // Position 0..100 of `transferred` against `workMax`; -1 when workMax is unknown.
    static int progressPercent(qint64 transferred, qint64 workMax);

    // The outcome of the download.
    void downloadFinished(const TDownloadJob::Result &result);
    // The cancel hot spot.
    void Label12Click();

    bool isDownloading() const;
    // How the program ends; tests record it instead.
    std::function<void()> endProgramHandler;
    bool programEnded() const { return m_ended; }

    static QString siteHint(const QString &webSite);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void endProgram();
    void finish();

    QString m_folder;
    QString m_version;
    UpdaterSettings m_settings;
    TDownloadJob *m_job;
    bool m_placed = false;
    bool m_ended = false;
};

} // namespace venmoran
