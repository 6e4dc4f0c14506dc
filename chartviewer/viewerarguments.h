#pragma once

#include <QString>
#include <QStringList>

// The chart viewer's command line: seven positional arguments, a missing one
// reads as empty text.
//
//   1 symbol   2 period in days   3 price-page address   4 "online"
//   5 server host   6 "Local"   7 "real"
struct ViewerArguments
{
    QString symbol;
    QString period;       // "7", "30", "90", "180", "360"; anything else keeps one year
    QString pageAddress;  // read only in online mode
    bool online = false;  // argument 4 is exactly "online"
    QString host;         // the application server, used unless `local`
    QString serverType;   // argument 6 as given
    bool real = false;    // argument 7 is exactly "real": unadjusted prices

    bool local() const { return serverType == QLatin1String("Local"); }

    // `arguments` without the program's own name.
    static ViewerArguments parse(const QStringList &arguments);
};
