/*
 * Builds the chart viewer's argument list and starts it detached, with a hook that tests can swap
 * in for the real process start. startForCurrentCompany reads the company and the connection from
 * the hub's globals and reads the two list choices from the chart-kind dialog by object name. It
 * passes these through arguments() and runs program() with the result.
 */
#include "client/company/chartviewerstart.h"

#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/settings.h"
#include "platform/ui/messagebox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QProcess>

namespace ChartViewerStart {

namespace {

// A function-local static, created on first use; while it is empty, QProcess::startDetached is
// used.
Starter &starter()
{
    static Starter s;
    return s;
}

// Looks the combo box up by object name, so any dialog type works. A null dialog, a missing box or
// a box with no current item (index -1) all give fallback.
int listIndex(QDialog *dialog, const char *name, int fallback)
{
    const QComboBox *box = dialog ? dialog->findChild<QComboBox *>(QLatin1String(name)) : nullptr;
    return box && box->currentIndex() >= 0 ? box->currentIndex() : fallback;
}

} // namespace

QStringList arguments(const QString &symbol, int spanIndex, int priceKindIndex, const QString &host,
                      const QString &serverType)
{
    // Item 2 gives "90". value() returns "360" for any index outside 0 to 4.
    static const QStringList days = {QStringLiteral("7"), QStringLiteral("30"), QStringLiteral("90"),
                                     QStringLiteral("180"), QStringLiteral("360")};
    // Adjusted prices give an empty last entry, so the list always has seven entries and no
    // argument shifts position.
    return {symbol,
            days.value(spanIndex, days.last()),
            QStringLiteral("no_url"),
            QStringLiteral("offline"),
            host,
            serverType,
            priceKindIndex == 0 ? QStringLiteral("real") : QString()};
}

QString program()
{
    // A blank or whitespace-only setting counts as unset.
    const QString setting = Settings::value(QStringLiteral("ChartViewer/Program")).trimmed();
    if (!setting.isEmpty())
        return setting;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zentorav"));
}

bool startForCurrentCompany(QDialog *chartKindDialog)
{
    // Missing hub objects give an empty symbol and host and the "Internet" data path; the start
    // still goes ahead.
    const QString symbol = mainFrm ? mainFrm->namad_name : QString();
    const QString host = DmServer ? DmServer->SQLConnection.hostName() : QString();
    const QString serverType = mainFrm ? mainFrm->Server_type : QStringLiteral("Internet");
    const QStringList args = arguments(symbol, listIndex(chartKindDialog, "ComboBox1", 4),
                                       listIndex(chartKindDialog, "ComboBox2", 0), host, serverType);
    const QString prog = program();
    const bool started = starter() ? starter()(prog, args) : QProcess::startDetached(prog, args);
    if (!started)
        qui::showError(QStringLiteral("برنامه نمودار معاملات اجرا نشد:\r\n") + prog);
    return started;
}

void setStarter(Starter s)
{
    starter() = std::move(s);
}

} // namespace ChartViewerStart
