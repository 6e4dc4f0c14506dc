/*
 * Runs one update from start to end in a single window. Showing the window checks the two
 * arguments and the requested version. A one-second single-shot timer then loads the settings,
 * creates the docs folder, checks the free space, removes an older package and hands a request to
 * the download job. The job's workBegin, work and finished signals drive the progress bar, the
 * percent label and the handling of the outcome; a verified package is opened once the user
 * confirms. closeForm gates closeEvent: FormShow clears it, and finish, endProgram and the cancel
 * click set it again before the window closes or the program quits.
 */
#include "updater/mainfrm.h"

#include "platform/sys/buildinfo.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"
#include "updater/folders.h"
#include "updater/freespace.h"
#include "updater/packageopener.h"
#include "updater/updatertexts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <limits>

namespace venmoran {

namespace {

constexpr int kWidth = 447;
constexpr int kHeight = 118;
constexpr int kHeaderHeight = 40;
// checkFreeSpace compares this against free bytes / 1048576; 157286400 bytes is exactly 150.0 and
// passes.
constexpr quint64 kMinimumFreeMegabytes = 150;

// The header: the program's mark, its name and the cancel button.
class Header final : public QWidget
{
public:
    // paintEvent fills the whole rect with the gradient, so Qt need not clear the background
    // first.
    explicit Header(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    // The painted button and the HotSpot placed over it in the constructor share this rect; with
    // kHeaderHeight 40 it covers x 8..99 and y 6..33.
    QRect cancelRect() const { return QRect(8, 6, 92, kHeaderHeight - 12); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, QColor(0x16, 0x42, 0x5B));
        g.setColorAt(1, QColor(0x0B, 0x1F, 0x36));
        p.fillRect(rect(), g);
        const QColor bars[] = {QColor(0x4F, 0xD1, 0xC5), QColor(0x3B, 0xA7, 0xF0), QColor(0xF6, 0xC3, 0x43)};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            // Bar heights are 8, 14 and 20, and each bar's bottom sits at y 30, so they rise from
            // left to right at x width()-40, -31 and -22.
            const qreal h = 8 + i * 6;
            p.setBrush(bars[i]);
            p.drawRoundedRect(QRectF(width() - 40 + i * 9, 30 - h, 6, h), 1.5, 1.5);
        }
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(14);
        p.setFont(f);
        p.setPen(QColor(0xF4, 0xF7, 0xFB));
        // The text runs from x 110 to width()-50, clear of the cancel button on the left and the
        // bars on the right. AlignAbsolute keeps "right" physical under the right-to-left layout.
        p.drawText(QRect(110, 0, width() - 160, height()), int(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute),
                   QStringLiteral("بروز رسانی Tessavar سهام"));
        // The half-pixel inset puts the 1-pixel border on pixel centres inside the rect.
        const QRectF cancel = QRectF(cancelRect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.setBrush(QColor(0xC0, 0x39, 0x2B));
        p.drawRoundedRect(cancel, 6, 6);
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(cancel, Qt::AlignCenter, QStringLiteral("انصراف"));
    }
};

} // namespace

// value() gives an empty string for a missing argument, and FormShow ends the program on that. The
// timer and the job are children of the window.
TmainFrm::TmainFrm(const QStringList &arguments, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Timer1(new QTimer(this))
    , m_folder(arguments.value(0))
    , m_version(arguments.value(1))
    , m_job(new TDownloadJob(this))
{
    setObjectName(QStringLiteral("mainFrm"));
    setWindowTitle(UpdaterTexts::Caption);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(kWidth, kHeight);

    auto *header = new Header(this);
    Panel1 = header;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, kWidth, kHeaderHeight);
    // The hot spot is a child of the header at the painted button's rect, so clicks on the drawn
    // button reach Label12Click.
    Label12 = new qui::HotSpot(Panel1);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setGeometry(header->cancelRect());
    Label12->setHint(UpdaterTexts::CancelHint);
    connect(Label12, &qui::HotSpot::clicked, this, &TmainFrm::Label12Click);

    Label1 = new QLabel(UpdaterTexts::Receiving, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The status text (x 70 to kWidth-12) and the percent label (x 12, 56 wide) share one row.
    Label1->setGeometry(70, kHeaderHeight + 8, kWidth - 82, 24);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette green = Label1->palette();
    green.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    Label1->setPalette(green);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setGeometry(12, kHeaderHeight + 8, 56, 24);
    // Forced left to right so that a text such as "42%" is not mirrored.
    Label7->setLayoutDirection(Qt::LeftToRight);
    Label7->setAlignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute);
    Label7->setFont(bold);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Matches the 0..100 range that progressPercent returns.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(12, kHeaderHeight + 42, kWidth - 24, 20);

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // Single shot: the checks and the download start once, one second after FormShow starts the
    // timer.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TmainFrm::Timer1Timer);

    connect(m_job, &TDownloadJob::workBegin, this, &TmainFrm::workBegin);
    connect(m_job, &TDownloadJob::work, this, &TmainFrm::work);
    connect(m_job, &TDownloadJob::finished, this, &TmainFrm::downloadFinished);
}

// Cancels the transfer before Qt deletes the child job.
TmainFrm::~TmainFrm()
{
    m_job->cancel();
}

QString TmainFrm::docsFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("docs"));
}

QString TmainFrm::packagePath() const
{
    // Depends on m_settings.package, so it names the real package only after loadSettings has
    // succeeded.
    return QDir(docsFolder()).filePath(m_settings.package);
}

QString TmainFrm::partialPath() const
{
    // Must match the partialPath that DownloadFromFtp puts in the request, because Label12Click
    // deletes this path.
    return packagePath() + QStringLiteral(".part");
}

QString TmainFrm::siteHint(const QString &webSite)
{
    return UpdaterTexts::SiteHintPrefix + webSite + UpdaterTexts::SiteHintSuffix;
}

bool TmainFrm::isDownloading() const
{
    return m_job->isRunning();
}

void TmainFrm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shows that come from the window system are skipped, so FormShow runs only for shows the
    // program asks for.
    if (event->spontaneous())
        return;
    // The window is placed only once. For example, a work area of 0,0,1920x1040 and a 447x150
    // frame give move(1473, 890).
    if (!m_placed) {
        // The bottom-right corner of the desktop's work area.
        m_placed = true;
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect work = screen->availableGeometry();
            const QSize frame = frameGeometry().size();
            move(work.x() + work.width() - frame.width(), work.y() + work.height() - frame.height());
        }
    }
    FormShow();
}

void TmainFrm::FormShow()
{
    if (m_folder.isEmpty() || m_version.isEmpty()) {
        endProgram();
        return;
    }
    // Never an older version than this one: that would be a downgrade. The
    // same version may be installed again.
    const auto wanted = qsys::parseVersion(m_version);
    if (!wanted) {
        qui::showError(UpdaterTexts::BadVersionPrefix + m_version + UpdaterTexts::BadVersionSuffix);
        endProgram();
        return;
    }
    quint16 v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    qsys::GetBuildInfo(v1, v2, v3, v4);
    // Only a result below zero is refused, so an equal version passes.
    if (qsys::compareVersions(*wanted, qsys::BuildVersion{v1, v2, v3, v4}) < 0) {
        qui::showError(UpdaterTexts::OlderVersionPrefix + m_version + UpdaterTexts::OlderVersionMiddle
                       + qsys::GetBuildInfoAsString() + UpdaterTexts::OlderVersionSuffix);
        endProgram();
        return;
    }
    // From here on, close requests are refused until finish or endProgram sets the flag again.
    closeForm = false;
    Timer1->start();
}

// Each step that returns false has already shown its error and ended the program. On success,
// Label1 reads Receiving + VersionWord + version + "...".
void TmainFrm::Timer1Timer()
{
    Timer1->stop();
    if (!loadSettings(UpdaterSettings::defaultPath()))
        return;
    if (!makeDocsFolder())
        return;
    if (!checkFreeSpace())
        return;
    deleteOlderPackage();
    Label1->setText(Label1->text() + UpdaterTexts::VersionWord + m_version + QStringLiteral("..."));
    Label7->clear();
    DownloadFromFtp(m_settings.host, m_settings.user, m_settings.password, m_settings.package, packagePath());
}

bool TmainFrm::loadSettings(const QString &path)
{
    QString error;
    // m_settings changes only when load succeeds.
    if (UpdaterSettings::load(path, &m_settings, &error))
        return true;
    qui::showError(UpdaterTexts::SettingsFailed + error);
    finish();
    return false;
}

bool TmainFrm::makeDocsFolder()
{
    const QString docs = docsFolder();
    if (QDir(docs).exists())
        return true;
    // A non-zero result is an error number, and it is shown to the user.
    const int error = makeFolderPath(docs);
    if (error == 0)
        return true;
    qui::showError(UpdaterTexts::FolderFailed + QString::number(error) + QStringLiteral("\r\n")
                   + siteHint(m_settings.webSite));
    finish();
    return false;
}

bool TmainFrm::checkFreeSpace()
{
    const FreeSpace space = freeSpaceOf(docsFolder());
    // A readable file system with zero free bytes is reported as not writable, and the message
    // ends with "0".
    if (space.ok && space.freeBytes == 0) {
        qui::showError(UpdaterTexts::NotWritable + space.mountPoint + QStringLiteral("\r\n")
                       + QString::number(space.freeBytes));
        finish();
        return false;
    }
    // A failed probe also lands here, with freeBytes still 0. For example, 104857600 bytes gives
    // 100.0 MB, which is below 150, so the message shows "100".
    if (!space.ok || space.freeBytes / 1048576.0 < double(kMinimumFreeMegabytes)) {
        qui::showError(UpdaterTexts::TooLittleSpace + space.mountPoint + QStringLiteral("\r\n")
                       + UpdaterTexts::FreeSpacePrefix + formatMegabytes(space.freeBytes) + UpdaterTexts::Megabytes
                       + QStringLiteral("\r\n"));
        finish();
        return false;
    }
    return true;
}

void TmainFrm::deleteOlderPackage()
{
    // A failure is ignored: the download replaces the file in one step anyway.
    QFile::remove(packagePath());
}

void TmainFrm::DownloadFromFtp(const QString &host, const QString &user, const QString &password,
                               const QString &remoteFile, const QString &localFile)
{
    // The port, timeout, signature name and key come from m_settings; the other values come from
    // the parameters.
    TDownloadJob::Request request;
    request.ftp.host = host;
    request.ftp.port = m_settings.port;
    request.ftp.user = user;
    request.ftp.password = password;
    request.ftp.connectTimeoutMs = m_settings.connectTimeoutMs;
    request.remotePackage = remoteFile;
    request.remoteSignature = m_settings.signature;
    request.packagePath = localFile;
    request.partialPath = localFile + QStringLiteral(".part");
    // The signature is saved in the package's folder under its remote name.
    request.signaturePath = QDir(QFileInfo(localFile).absolutePath()).filePath(m_settings.signature);
    request.publicKey = m_settings.publicKey;
    // Resetting FSize before workBegin(0) sets WorkMax to 0, so reports that arrive before a size
    // is known give -1 and move nothing.
    FSize = 0;
    workBegin(0);
    m_job->start(request);
}

void TmainFrm::workBegin(qint64 workMax)
{
    // A begin without a size keeps the size that is already known.
    if (workMax > 0)
        FSize = workMax;
    WorkMax = FSize;
    ProgressBar1->setValue(0);
}

int TmainFrm::progressPercent(qint64 transferred, qint64 workMax)
{
    if (workMax <= 0)
        return -1;
    // The value is clamped first, so a report past the size gives 100. For example, 50 of 200
    // gives 50*100/200 = 25.
    const qint64 t = qBound<qint64>(0, transferred, workMax);
    if (t <= std::numeric_limits<qint64>::max() / 100)
        return int(t * 100 / workMax);
    // t*100 would overflow qint64 here, so long double is used for the division.
    return int(static_cast<long double>(t) * 100 / static_cast<long double>(workMax));
}

void TmainFrm::work(qint64 transferred)
{
    const int position = progressPercent(transferred, WorkMax);
    if (position < 0) {
        // No size from the server: no percentage.
        update();
        return;
    }
    ProgressBar1->setValue(position);
    Label7->setText(QString::number(position) + QStringLiteral("%"));
}

void TmainFrm::downloadFinished(const TDownloadJob::Result &result)
{
    switch (result.outcome) {
    case TDownloadJob::Outcome::Cancelled:
        // Whoever cancelled the job has already ended the program, so nothing is shown.
        return;
    case TDownloadJob::Outcome::Failed:
        qui::showError(UpdaterTexts::DownloadFailed + result.message + QStringLiteral("\r\n\r\n")
                       + siteHint(m_settings.webSite));
        finish();
        return;
    case TDownloadJob::Outcome::Rejected:
        // The message shows the publisher's name, then the job's reason in parentheses, then the
        // site hint.
        qui::showError(UpdaterTexts::NotVerifiedPrefix + m_settings.publisher + UpdaterTexts::NotVerifiedSuffix
                       + QStringLiteral("(") + result.message + QStringLiteral(")\r\n\r\n")
                       + siteHint(m_settings.webSite));
        finish();
        return;
    case TDownloadJob::Outcome::Verified:
        break;
    }
    Label1->setText(UpdaterTexts::Done);
    // Closed without OK: the package stays unopened and the window stays
    // until the user cancels.
    if (!qui::confirmInformation(UpdaterTexts::DoneNotice))
        return;
    // finish runs after the opener is called.
    openPackage(packagePath());
    finish();
}

void TmainFrm::Label12Click()
{
    if (!qui::askYesNo(UpdaterTexts::AskCancel))
        return;
    closeForm = true;
    // The transfer stops at once; its partial file goes with it.
    const bool wasDownloading = m_job->isRunning();
    m_job->cancel();
    // The check on the folder and package keeps the partial path from being built from empty
    // parts, such as a relative "docs/..." path.
    if (wasDownloading && !m_folder.isEmpty() && !m_settings.package.isEmpty())
        QFile::remove(partialPath());
    endProgram();
}

void TmainFrm::finish()
{
    // The flag is set first so that closeEvent accepts the close() that follows.
    closeForm = true;
    close();
    endProgram();
}

void TmainFrm::endProgram()
{
    closeForm = true;
    m_ended = true;
    // Tests set this hook, which then stands in for quitting.
    if (endProgramHandler) {
        endProgramHandler();
        return;
    }
    // Also before the event loop has started.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TmainFrm::closeEvent(QCloseEvent *event)
{
    // While the update runs, every close request is ignored.
    if (!closeForm) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace venmoran
