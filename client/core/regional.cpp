#include "client/core/regional.h"

#include <QGuiApplication>
#include <QLocale>

void Set_Regional_Persian()
{
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // Numbers that travel (server texts, settings) are converted with the C
    // locale explicitly; the default locale serves what the user sees.
    QLocale persian(QLocale::Persian, QLocale::Iran);
    persian.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(persian);
}
