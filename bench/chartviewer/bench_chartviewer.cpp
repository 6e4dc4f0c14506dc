// The chart viewer's chart build against plain Qt Charts over the same call.
//
// One build is what the window does for a refresh: the wait popup, the price
// query through the server path, the rows into points, the candlestick serie
// and its axes, and the chart painted once. The floor of code we did not
// write is the bare call followed by the same candlesticks built and painted
// with plain Qt Charts calls in a view of the same size (build/Qt). The bare
// call alone (GetTable with the same text and pairs on the same connection,
// decoded into a result set and nothing more) is our own layer: build/call
// only shows where the time goes and is not a goal. The symbol is the demo market's longest
// history; the periods are the period list's year and five years (all of the
// demo's days). Figures are medians of N runs of each, taken in turns.
//
//   bench_chartviewer [--settings FILE] [--runs N] [--symbol SYMBOL]
//
// FILE: the client settings that scripts/demo writes (default
// <build>/demo-home/quarvel.ini); the demo's database (full market) and
// server must be running. Drawn on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "chartviewer/chartviewerfrm.h"
#include "chartviewer/periods.h"
#include "chartviewer/serverdatapath.h"
#include "common/pdate.h"
#include "common/servermethods1client.h"
#include "common/settings.h"
#include "common/statements.h"
#include "platform/ui/messagebox.h"

#include "benchstats.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::median;
using bench::timeMs;

// The symbol with the most rows after `sinceDay`.
QString longestHistory(ServerDataPath &path, qint64 sinceDay)
{
    TServerMethods1Client client(&path.SQLConnection(), false);
    const qdata::ResultSet companies = client.GetTable(Statements::CompaniesList);
    QString best;
    qsizetype most = -1;
    for (const QList<QVariant> &row : companies.rows) {
        const QString symbol = row.value(0).toString();
        const qsizetype n = path.rows(symbol, sinceDay).rows.size();
        if (n > most) {
            most = n;
            best = symbol;
        }
    }
    return best;
}

// The same chart with plain Qt Charts calls on the view's chart: the rows
// straight into candles on a category axis of the dates, the default value
// axis, one paint.
void bareCandles(QChartView &view, const qdata::ResultSet &rows)
{
    QChart *chart = view.chart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto *series = new QCandlestickSeries;
    QStringList dates;
    int date = -1, open = -1, high = -1, low = -1, close = -1;
    for (int i = 0; i < rows.columns.size(); ++i) {
        const QString n = rows.columns[i].name.toLower();
        int *slot = n == QLatin1String("date_per") ? &date : n == QLatin1String("first_price") ? &open
                    : n == QLatin1String("max_price") ? &high : n == QLatin1String("min_price") ? &low
                    : n == QLatin1String("closing_price") ? &close : nullptr;
        if (slot && *slot < 0)
            *slot = i;
    }
    QList<QCandlestickSet *> sets;
    for (qsizetype i = rows.rows.size() - 1; i >= 0; --i) {
        const qdata::Rows::Row row = rows.rows.at(i);
        const qdata::Rows::Row *r = &row;
        if (r->at(close).isNull())
            continue;
        sets.append(new QCandlestickSet(r->at(open).toDouble(), r->at(high).toDouble(), r->at(low).toDouble(),
                                        r->at(close).toDouble(), double(sets.size())));
        dates.append(r->at(date).toString().mid(2));
    }
    series->append(sets);
    chart->addSeries(series);
    chart->createDefaultAxes();
    if (auto *x = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0))) {
        x->setCategories(dates);
        x->setLabelsAngle(-90);
    }
    QCoreApplication::processEvents();
    view.viewport()->repaint();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString settings = QStringLiteral(QUARVEL_BENCH_BINARY_DIR "/demo-home/quarvel.ini");
    int runs = 15;
    QString symbol;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--settings"))
            settings = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--symbol"))
            symbol = args[i + 1];
    }
    if (!QFileInfo::exists(settings)) {
        std::fprintf(stderr, "bench_chartviewer: no client settings %s (run scripts/demo first)\n", qPrintable(settings));
        return 1;
    }
    Settings::setFile(settings);
    qui::setMessageHook([](qui::MessageKind, const QString &, const QString &text) {
        std::fprintf(stderr, "bench_chartviewer: message: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    });

    const QString host = Settings::value(QStringLiteral("Server/PrimaryAddress"), QStringLiteral("127.0.0.1"));
    const double now = DateTimeFromQDateTime(QDateTime::currentDateTime());
    const qint64 year = Periods::dayNumber(Periods::start(now, Periods::Year));
    const qint64 fiveYears = Periods::dayNumber(Periods::monthsBack(now, 60));

    if (symbol.isEmpty()) {
        ServerDataPath scan(host);
        try {
            scan.connect();
            symbol = longestHistory(scan, fiveYears);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_chartviewer: no server answers (run scripts/demo first): %s\n", e.what());
            return 1;
        }
    }

    TchartViewerFrm window(ViewerArguments::parse({symbol, QStringLiteral("360"), QStringLiteral("no_url"),
                                                   QStringLiteral("offline"), host, QStringLiteral("Internet"),
                                                   QStringLiteral("real")}),
                           false);
    window.resize(1600, 1000);
    window.show();
    window.FormShow();
    window.Timer1->stop();
    if (!window.built()) {
        std::fprintf(stderr, "bench_chartviewer: the chart could not be built\n");
        return 1;
    }
    auto *path = static_cast<ServerDataPath *>(window.dataPath());
    QCoreApplication::processEvents();

    QChartView bare;
    bare.resize(window.TMSFMXChart1->size());
    bare.show();

    struct Case { const char *name; qint64 since; };
    const Case cases[] = {{"one year", year}, {"five years", fiveYears}};
    std::printf("%-12s %-10s %6s %10s %9s %10s %12s %13s\n", "period", "symbol", "days", "build ms", "call ms",
                "Qt ms", "build/call", "build/Qt");
    for (const Case &c : cases) {
        std::vector<double> build, call, qt;
        qsizetype rows = 0;
        auto *view = static_cast<QChartView *>(window.TMSFMXChart1->currentWidget());
        for (int i = 0; i < runs + 1; ++i) {
            const double b = timeMs([&] {
                window.buildChartFor(c.since);
                QCoreApplication::processEvents();
                view->viewport()->repaint();
            });
            const double q = timeMs([&] { rows = path->rows(symbol, c.since).rows.size(); });
            const double p = timeMs([&] { bareCandles(bare, path->rows(symbol, c.since)); });
            if (i == 0)
                continue; // warm-up
            build.push_back(b);
            call.push_back(q);
            qt.push_back(p);
        }
        const double mb = median(build);
        const double mc = median(call);
        const double mq = median(qt);
        std::printf("%-12s %-10s %6lld %10.2f %9.2f %10.2f %12.2f %13.2f   (%lld points drawn)\n", c.name,
                    qPrintable(symbol), static_cast<long long>(rows), mb, mc, mq, mc > 0 ? mb / mc : 0,
                    mq > 0 ? mb / mq : 0, static_cast<long long>(window.drawnPoints().size()));
    }
    return 0;
}
