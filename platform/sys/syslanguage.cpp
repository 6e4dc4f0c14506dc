/*
 * Returns the system locale's language name, or the test override, cut to 255 characters.
 */
#include "platform/sys/syslanguage.h"

#include <QLocale>

namespace qsys {

namespace {
std::optional<QString> g_override;
}

void setSysLanguageNameOverride(std::optional<QString> name)
{
    g_override = std::move(name);
}

QString Get_SysLanguageName()
{
    if (g_override)
        return *g_override;
    return QLocale::languageToString(QLocale::system().language()).left(255);
}

} // namespace qsys
