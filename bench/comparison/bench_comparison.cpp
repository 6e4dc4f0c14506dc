// The comparison chart window's load and build against the bare server calls
// it rests on.
//
// One build is the window's load for the two-year span: the wait box, the
// price range, the trade rows walked three times, the quarterly profit, the
// three indices, the eight series, the grids bound, and the chart painted
// once. The floor is the same six statements with the same pairs through
// GetTable on the same connection, each decoded into a result set and nothing
// more. The symbol is the demo company with the most trade rows in the two
// years. Figures are medians of N runs of each, taken in turns; the ratio says
// what the window adds to the calls. The calls are our own layer, so the
// ratio is not a goal.
//
//   bench_comparison [--settings FILE] [--runs N] [--symbol SYMBOL]
//
// FILE: the client settings that scripts/demo writes (default
// <build>/demo-home/quarvel.ini); the demo's database (full market) and
// server must be running. Drawn on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "client/company/propqueries.h"
#include "client/company/ttmpricecalc.h"
#include "client/company/ttmpricefrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/servermethods1client.h"
#include "common/settings.h"
#include "common/statements.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/messagebox.h"

#include "benchstats.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::median;
using bench::timeMs;

struct Company
{
    QString symbol;
    QString market2;
    QString industry;
};

using Pairs = QList<TServerMethods1Client::ParamPair>;

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString settings = QStringLiteral(QUARVEL_BENCH_BINARY_DIR "/demo-home/quarvel.ini");
    int runs = 15;
    QString wanted;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--settings"))
            settings = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--symbol"))
            wanted = args[i + 1];
    }
    if (!QFileInfo::exists(settings)) {
        std::fprintf(stderr, "bench_comparison: no client settings %s (run scripts/demo first)\n", qPrintable(settings));
        return 1;
    }
    Settings::setFile(settings);
    qui::setMessageHook([](qui::MessageKind, const QString &, const QString &text) {
        std::fprintf(stderr, "bench_comparison: message: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    });

    DmServer = new TDmServer;
    DmServer->DataModuleCreate();
    if (!DmServer->SQLConnection.isConnected()) {
        std::fprintf(stderr, "bench_comparison: no server answers (run scripts/demo first)\n");
        return 1;
    }
    TServerMethods1Client client(&DmServer->SQLConnection, false);
    const QString bound = QString::number(hubTodayDayNumber() - 730);

    // The company with the most trade rows in the two years.
    Company company;
    qsizetype most = -1;
    const qdata::ResultSet companies = client.GetTable(Statements::CompaniesList);
    int fNamad = -1, fMarket = -1, fIndustry = -1;
    for (int c = 0; c < companies.columns.size(); ++c) {
        const QString name = companies.columns[c].name.toLower();
        if (name == QLatin1String("namad"))
            fNamad = c;
        else if (name == QLatin1String("market2"))
            fMarket = c;
        else if (name == QLatin1String("industry"))
            fIndustry = c;
    }
    for (const auto &row : companies.rows) {
        const Company candidate{row.value(fNamad).toString(), row.value(fMarket).toString(),
                                row.value(fIndustry).toString()};
        if (!wanted.isEmpty() && candidate.symbol != wanted)
            continue;
        const qsizetype n = client.GetTable(Statements::TradesSince, Pairs{{QStringLiteral("namad"), candidate.symbol},
                                                                           {QStringLiteral("intDate"), bound}})
                                .rows.size();
        if (n > most) {
            most = n;
            company = candidate;
        }
    }
    if (most <= 0) {
        std::fprintf(stderr, "bench_comparison: no company with trades in two years\n");
        return 1;
    }

    mainFrm = new TmainFrm;
    mainFrm->namad_name = company.symbol;
    mainFrm->namad_market2 = company.market2;
    mainFrm->namad_industry = company.industry;
    auto *window = new TTtmPriceFrm;
    TtmPriceFrm = window;
    {
        const QSignalBlocker quiet(window->ComboBox4);
        window->ComboBox4->setCurrentIndex(1);
    }
    window->resize(1300, 700);
    window->show();   // the first load, with the year span's list already on two years
    QCoreApplication::processEvents();

    const Pairs trades = {{QStringLiteral("namad"), company.symbol}, {QStringLiteral("intDate"), bound}};
    const QList<Pairs> indices = {
        {{QStringLiteral("name"), ttmprice::marketIndexName(company.market2)},
         {QStringLiteral("intDate"), bound},
         {QStringLiteral("date"), QString()}},
        {{QStringLiteral("name"), company.industry}, {QStringLiteral("intDate"), bound}, {QStringLiteral("date"), QString()}},
        {{QStringLiteral("name"), QStringLiteral("هم وزن")}, {QStringLiteral("intDate"), bound}, {QStringLiteral("date"), QString()}},
    };
    auto bareCalls = [&] {
        qsizetype n = client.GetTable(Statements::TradesRangeWithRows, trades).rows.size();
        n += client.GetTable(Statements::TradesSince, trades).rows.size();
        n += client.GetTable(Statements::SeasonProfitSince,
                             Pairs{{QStringLiteral("namad"), company.symbol},
                                   {QStringLiteral("end_to_dateInt"), bound},
                                   {QStringLiteral("pub_date_per"), QString()}})
                 .rows.size();
        for (const Pairs &p : indices)
            n += client.GetTable(Statements::ShakhesSince, p).rows.size();
        return n;
    };

    std::vector<double> build, calls;
    qsizetype fetched = 0;
    for (int i = 0; i < runs + 1; ++i) {
        double l = 0;
        const double b = timeMs([&] {
            l = timeMs([&] { window->load(); });
            QCoreApplication::processEvents();
        });
        if (qEnvironmentVariableIsSet("BENCH_SPLIT"))
            std::fprintf(stderr, "load %.2f paint %.2f\n", l, b - l);
        const double c = timeMs([&] { fetched = bareCalls(); });
        if (i == 0)
            continue;   // warm-up
        build.push_back(b);
        calls.push_back(c);
    }
    int points = 0;
    for (const qchart::LineSeries *s : window->series())
        points += s->count();
    const double mb = median(build);
    const double mc = median(calls);
    std::printf("%-12s %8s %8s %10s %10s %7s\n", "symbol", "rows", "points", "build ms", "calls ms", "ratio");
    std::printf("%-12s %8lld %8d %10.2f %10.2f %7.2f\n", qPrintable(company.symbol), static_cast<long long>(fetched),
                points, mb, mc, mc > 0 ? mb / mc : 0);
    window->hide();
    delete window;
    TtmPriceFrm = nullptr;
    delete mainFrm;
    mainFrm = nullptr;
    delete DmServer;
    DmServer = nullptr;
    return 0;
}
