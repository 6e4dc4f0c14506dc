/*
 * Picks the data path from the arguments: the local database when local() holds, otherwise the
 * server at arguments.host.
 */
#include "chartviewer/chartdatapath.h"

#include "chartviewer/localdatapath.h"
#include "chartviewer/serverdatapath.h"
#include "chartviewer/viewerarguments.h"

std::unique_ptr<ChartDataPath> makeChartDataPath(const ViewerArguments &arguments)
{
    if (arguments.local())
        return std::make_unique<LocalDataPath>();
    return std::make_unique<ServerDataPath>(arguments.host);
}
