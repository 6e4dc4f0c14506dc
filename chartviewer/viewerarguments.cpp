/*
 * Reads the seven arguments by position; QStringList::value gives empty text past the end, so a
 * short command line never fails.
 */
#include "chartviewer/viewerarguments.h"

ViewerArguments ViewerArguments::parse(const QStringList &arguments)
{
    const auto at = [&arguments](int i) { return arguments.value(i); };
    ViewerArguments a;
    a.symbol = at(0);
    a.period = at(1);
    a.pageAddress = at(2);
    a.online = at(3) == QLatin1String("online");
    a.host = at(4);
    a.serverType = at(5);
    a.real = at(6) == QLatin1String("real");
    return a;
}
