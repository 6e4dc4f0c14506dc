#pragma once

#include "chartviewer/chartpoints.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

struct TodayRow;
struct ViewerArguments;

// Where the viewer reads its price rows and stores today's row: the
// application server, or (argument 6 "Local") the local database.
class ChartDataPath
{
public:
    virtual ~ChartDataPath() = default;

    // Connects at start. Raises QuarvelError (or a subclass) on failure.
    virtual void connect() = 0;
    // The symbol's days strictly after day number `sinceDay`, oldest first, in
    // the price kind (a path may have only one kind). Raises on failure.
    virtual QList<ChartPoint> points(const QString &symbol, qint64 sinceDay, PriceKind kind) = 0;
    // Stores today's row. Raises on failure.
    virtual void storeToday(const TodayRow &row) = 0;
};

// The path that argument 6 chooses.
std::unique_ptr<ChartDataPath> makeChartDataPath(const ViewerArguments &arguments);
