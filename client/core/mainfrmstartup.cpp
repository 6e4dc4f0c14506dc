// The main window's creation and show handlers and the steps they run.
#include "client/core/mainfrm.h"

#include "client/core/appexception.h"
#include "client/core/chainopen.h"
#include "client/core/coretexts.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/programexit.h"
#include "client/core/startfrm.h"
#include "common/servermethods1client.h"
#include "common/statements.h"
#include "platform/sys/sharedlibraries.h"
#include "platform/sys/specialfolders.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/waitbox.h"

#include <QDir>
#include <QLabel>

#include <cerrno>

namespace {

using Pairs = QList<QPair<QString, QString>>;

// Reads a field of the current record as text; a field the data set lacks gives an empty string,
// so a missing column does not stop the notices.
QString fieldText(qdata::DataSet &ds, const char *name)
{
    qdata::Field *f = ds.FindField(QLatin1String(name));
    return f ? f->AsString() : QString();
}

} // namespace

// Creation handler: installs the program's exception handler, takes the Internet server path, then
// checks the OpenSSL libraries. When any is missing it shows their names one per line, ends the
// program and returns false.
bool TmainFrm::FormCreate()
{
    qui::Application::setExceptionHandler(AppException);
    Server_type = QStringLiteral("Internet");
    // The TLS requests of the company-data service need OpenSSL.
    const QStringList missing = qsys::missingOpenSslLibraries();
    if (!missing.isEmpty()) {
        qui::showError(CoreTexts::LibrariesMissingPrefix + missing.join(QStringLiteral("\r\n")));
        endProgram();
        return false;
    }
    return true;
}

// Stores the data folder's path in files_path, which the chart colour files are read from and
// written to, and makes the folder when it is missing. Returns true when it exists or is made; on
// failure it shows the error number and returns false.
bool TmainFrm::createDataFolder()
{
    files_path = qsys::dataFolderPath();
    if (QDir(files_path).exists())
        return true;
    // Cleared first so that an error left by an earlier call is not reported as this one's.
    errno = 0;
    if (QDir().mkpath(files_path))
        return true;
    // mkpath leaves the reason of the last mkdir in errno.
    const int error = errno ? errno : EACCES;
    qui::showMessage(CoreTexts::FolderFailedPrefix + QString::number(error));
    return false;
}

// Runs the sign-in window; the rest of the start happens only when it is accepted.
void TmainFrm::FormShow()
{
    createDataFolder();
    if (!startFrm || qui::showModal(startFrm) != QDialog::Accepted)
        return;
    afterSignIn();
}

// The wait box shows while the notices and the watch list load, and is released before the chart
// colours and the reply mark; startupFinished comes last.
void TmainFrm::afterSignIn()
{
    mm = std::make_unique<qui::WaitBox>(qui::WaitBox::defaultText());
    try {
        showOtherNotices();
    } catch (const std::exception &e) {
        // The notices only inform: the watch list and the rest of the start
        // still follow.
        qui::Application::handleException(QString::fromUtf8(e.what()));
    }
    // canslim_percent keeps its previous value when no source is set.
    if (canslimPercentSource)
        canslim_percent = canslimPercentSource();
    restoreWatchList();
    releaseWaitBox();
    if (applyChartColorsHandler)
        applyChartColorsHandler();
    readReplyMark();
    Q_EMIT startupFinished();
}

// Opens the notices that are enabled, shown at start and of the update type, and shows each record
// in turn with its type above the message.
void TmainFrm::showOtherNotices()
{
    qdata::DataSet &ds = DmServer->informClientDataSet;
    openChain(ds, DmServer->informSqlServerMethod, Statements::InformationOtherNotices,
              Pairs{{QStringLiteral("enabled"), QStringLiteral("1")},
                    {QStringLiteral("show_type"), CoreTexts::ShowTypeOnStart},
                    {QStringLiteral("message_type"), CoreTexts::MessageTypeUpdate}});
    for (ds.First(); !ds.Eof(); ds.Next())
        qui::showNotice(CoreTexts::NoticePrefix + fieldText(ds, "message_type") + QStringLiteral("\r\n\r\n")
                        + fieldText(ds, "message"));
}

void TmainFrm::restoreWatchList()
{
    if (restoreWatchListHandler)
        restoreWatchListHandler();
}

void TmainFrm::releaseWaitBox()
{
    mm.reset();
}

void TmainFrm::setReplyMark(const qdata::DataSet &replies)
{
    // The mark shows only when the query opened and returned at least one unread reply.
    Label14->setVisible(replies.Active() && !replies.IsEmpty());
}

void TmainFrm::readReplyMark()
{
    openChain(DmServer->ClientDataSet2, DmServer->SqlServerMethod2, Statements::ChatUnreadReplies,
              Pairs{{QStringLiteral("from_name"), QStringLiteral("Quarvel")},
                    {QStringLiteral("viewed"), QStringLiteral("0")},
                    {QStringLiteral("order_id2"), u_order_id}});
    setReplyMark(DmServer->ClientDataSet2);
}

// Same query as readReplyMark, but it fills ClientDataSet3, which the chat history window
// (TmoreChatFrm) also reads.
void TmainFrm::refreshReplyMarkAfterChat()
{
    openChain(DmServer->ClientDataSet3, DmServer->SqlServerMethod3, Statements::ChatUnreadReplies,
              Pairs{{QStringLiteral("from_name"), QStringLiteral("Quarvel")},
                    {QStringLiteral("viewed"), QStringLiteral("0")},
                    {QStringLiteral("order_id2"), u_order_id}});
    setReplyMark(DmServer->ClientDataSet3);
}

// Keep-alive: on the Internet path each tick sends an echo over the data connection.
void TmainFrm::Timer1Timer()
{
    // On the local path the data connection is closed on purpose: an echo
    // would only fail and bring up the lost-connection dialog every minute.
    if (!DmServer || Server_type == QLatin1String("Local"))
        return;
    TServerMethods1Client client(&DmServer->SQLConnection);
    client.EchoString(QStringLiteral("connect again"));
}
