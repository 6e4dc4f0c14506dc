#include "client/core/programblock.h"

#include "client/company/chartframe.h"
#include "client/core/appexception.h"
#include "client/core/coretexts.h"
#include "client/core/formcreation.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/mainpicture.h"
#include "client/core/regional.h"
#include "client/core/splashform.h"
#include "client/core/standardpicture.h"
#include "common/settings.h"
#include "platform/net/curlsession.h"
#include "platform/sys/connectivity.h"
#include "platform/ui/application.h"
#include "platform/ui/persianfont.h"

#include <QApplication>
#include <QFont>
#include <QProgressBar>

#include <future>

void setProgramTitle()
{
    // The title is not Qt's display name: X11 and Wayland would append that
    // to every caption ("... - نسخه کاربر — نرم افزار Tessavar سهام").
    qui::Application::setTitle(CoreTexts::ApplicationTitle);
    QApplication::setApplicationName(QStringLiteral("quarvel"));
}

void runProgramBlock()
{
    // The splash's picture starts on a worker at once; its texts wait for the
    // program's font (a promise given up lets them go too).
    std::promise<void> fontSet;
    TSplashForm::preparePicture(fontSet.get_future().share());
    // So are the style's pictures that the windows show read (and the image
    // plugins loaded), which need no font: the first windows ask for them
    // soon after the splash is up.
    prepareStandardPictures();
    Settings::init(QStringLiteral("QUARVEL_SETTINGS"), QStringLiteral("quarvel.ini"));
    Set_Regional_Persian();
    qui::Application::setExceptionHandler(AppException);

    QFont font(qui::loadPersianFont());
    font.setPointSize(9);
    QApplication::setFont(font);
    fontSet.set_value();

    SplashForm = new TSplashForm;
    SplashForm->ProgressBar1->setMaximum(53);
    SplashForm->showNow();

    // The rest of the workers' jobs start once the splash is on screen: they
    // would hold the font database and Qt's plugin loader while the splash
    // waits for its picture. The main window's picture and the charts' faint
    // mark are drawn while the windows are made; the start-up checks ask for
    // the internet state after them, whose plugins load meanwhile; so does
    // libcurl's set-up, which the server data module's first connection would
    // otherwise do.
    TMainPicture::prepare();
    chartframe::prepareFaintLogo();
    qsys::prepareConnectivity();
    qnet::prepareCurl();

    setProgramTitle();

    createForms([](int count) { SplashForm->advance(QString::number(count)); });
    mainFrm->show();
}

void endProgramBlock()
{
    delete SplashForm;
    SplashForm = nullptr;
    TSplashForm::dropPreparedPicture();
    destroyForms();
    TMainPicture::dropPrepared();
    chartframe::dropPreparedFaintLogo();
    dropPreparedStandardPictures();
}
