#include "chartviewer/chartdatapath.h"

#include "chartviewer/serverdatapath.h"
#include "chartviewer/viewerarguments.h"

std::unique_ptr<ChartDataPath> makeChartDataPath(const ViewerArguments &arguments)
{
    // The local database path ("Local") joins here.
    if (arguments.local())
        return nullptr;
    return std::make_unique<ServerDataPath>(arguments.host);
}
