// The main window's hot spots and the status bar click. A hot spot whose
// window is not part of the program yet does nothing; wiring one is a call of
// qui::showModal on its form variable (and the window's include).
#include "client/core/mainfrm.h"

#include "client/company/companiesloop.h"
#include "client/core/aboutfrm.h"
#include "client/core/chatfrm.h"
#include "client/core/coretexts.h"
#include "client/company/majmafrm.h"
#include "client/core/forms.h"
#include "client/core/helpguide.h"
#include "client/core/profilefrm.h"
#include "client/core/rules2frm.h"
#include "client/core/updatesfrm.h"
#include "client/screening/myquarvelfrm.h"
#include "client/screening/quarvelfrm.h"
#include "client/screening/repchangesfrm.h"
#include "common/settings.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

// Account window (TprofileFrm).
void TmainFrm::Label1Click()
{
    if (Label1->isUnavailable())
        return;
    qui::showModal(profileFrm);
}

// The help guide in the PDF viewer.
void TmainFrm::Label2Click()
{
    showHelpGuide(QStringLiteral("help.pdf"));
}

// About (TaboutFrm).
void TmainFrm::Label3Click()
{
    qui::showModal(aboutFrm);
}

// Watch list (TmyQuarvelFrm).
void TmainFrm::Label4Click()
{
    qui::showModal(myQuarvelFrm);
}

// Support chat (TchatFrm); the reply mark is read again after it closes.
void TmainFrm::Label5Click()
{
    if (Label5->isUnavailable() || !chatFrm)
        return;
    qui::showModal(chatFrm);
    refreshReplyMarkAfterChat();
}

// Screening (TQuarvelFrm).
void TmainFrm::Label6Click()
{
    qui::showModal(QuarvelFrm);
}

// The company-browser loop (TcompaniesFrm, then the hub TpropFrm).
void TmainFrm::Label7Click()
{
    companyBrowserLoop();
}

// Version history (TupdatesFrm).
void TmainFrm::Label8Click()
{
    qui::showModal(updatesFrm);
}

// The exchange's market chart page in the default browser.
void TmainFrm::Label9Click()
{
    const QString site = Settings::value(QStringLiteral("Web/ExchangeSite")).trimmed();
    if (site.isEmpty())
        return;
    const QUrl url(site + QStringLiteral("/DynamicChart/55254206302462116"));
    // Only web addresses go to the browser.
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        QDesktopServices::openUrl(url);
}

// Meetings of all companies (TmajmaFrm with its company box hidden).
void TmainFrm::Label10Click()
{
    if (!majmaFrm)
        return;
    majmaFrm->ComboBox1->setVisible(false);
    qui::showModal(majmaFrm);
}

// Notes picture (Trules2Frm).
void TmainFrm::Label11Click()
{
    qui::showModal(rules2Frm);
}

void TmainFrm::Label12Click()
{
    close();
}

// Report arrivals (TrepChangesFrm).
void TmainFrm::Label13Click()
{
    qui::showModal(repChangesFrm);
}

void TmainFrm::StatusBar1Click(int panel)
{
    // Only the version panel acts: version history (TupdatesFrm).
    if (panel != VersionPanel)
        return;
    qui::showModal(updatesFrm);
}
