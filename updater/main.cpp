// venmoran: the updater that the main program starts with the data folder and
// the new version.
#include "platform/ui/persianfont.h"
#include "updater/mainfrm.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Persian and right to left, like the main program.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale persian(QLocale::Persian, QLocale::Iran);
    persian.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(persian);
    QFont font(qui::loadPersianFont());
    font.setPointSize(9);
    QApplication::setFont(font);
    QApplication::setApplicationName(QStringLiteral("venmoran"));

    venmoran::TmainFrm window(app.arguments().mid(1));
    window.show();
    return app.exec();
}
