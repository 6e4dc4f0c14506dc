// zentorav: the chart viewer, started with its command line.
#include "chartviewer/chartviewerfrm.h"
#include "chartviewer/viewerarguments.h"
#include "chartviewer/viewertexts.h"
#include "common/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/persianfont.h"
#include "platform/ui/waitbox.h"

#include <QFont>
#include <QScreen>

int main(int argc, char **argv)
{
    qui::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zentorav"));
    // The installation settings that the main program reads as well.
    Settings::init(QStringLiteral("QUARVEL_SETTINGS"), QStringLiteral("quarvel.ini"));
    // The program's default error handling: the error's own message.
    qui::Application::setExceptionHandler([](const QString &message) {
        qui::closeActiveWaitBox();
        qui::showError(message);
    });
    QFont font(qui::loadPersianFont());
    font.setPointSize(9);
    QApplication::setFont(font);
    QApplication::setApplicationDisplayName(ViewerTexts::Caption);

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    TchartViewerFrm window(ViewerArguments::parse(arguments));
    // Maximised; the screen's whole work area also where no window manager
    // maximises it.
    if (const QScreen *screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}
