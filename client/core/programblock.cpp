#include "client/core/programblock.h"

#include "client/core/appexception.h"
#include "client/core/coretexts.h"
#include "client/core/formcreation.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/mainpicture.h"
#include "client/core/regional.h"
#include "client/core/splashform.h"
#include "common/settings.h"
#include "platform/net/curlsession.h"
#include "platform/sys/connectivity.h"
#include "platform/ui/application.h"
#include "platform/ui/persianfont.h"

#include <QApplication>
#include <QFont>
#include <QProgressBar>

void setProgramTitle()
{
    // The title is not Qt's display name: X11 and Wayland would append that
    // to every caption ("... - نسخه کاربر — نرم افزار Tessavar سهام").
    qui::Application::setTitle(CoreTexts::ApplicationTitle);
    QApplication::setApplicationName(QStringLiteral("quarvel"));
}

void runProgramBlock()
{
    // The start-up checks ask for the internet state after the windows are
    // made: its plugins load on a worker meanwhile.
    qsys::prepareConnectivity();
    // So does libcurl's set-up, which the server data module's first
    // connection would otherwise do.
    qnet::prepareCurl();
    Settings::init(QStringLiteral("QUARVEL_SETTINGS"), QStringLiteral("quarvel.ini"));
    Set_Regional_Persian();
    qui::Application::setExceptionHandler(AppException);

    QFont font(qui::loadPersianFont());
    font.setPointSize(9);
    QApplication::setFont(font);

    // Both pictures of the start are drawn on workers from here on.
    SplashForm = new TSplashForm;
    TMainPicture::prepare();
    SplashForm->ProgressBar1->setMaximum(53);
    SplashForm->showNow();

    setProgramTitle();

    createForms([](int count) { SplashForm->advance(QString::number(count)); });
    mainFrm->show();
}

void endProgramBlock()
{
    delete SplashForm;
    SplashForm = nullptr;
    destroyForms();
    TMainPicture::dropPrepared();
}
