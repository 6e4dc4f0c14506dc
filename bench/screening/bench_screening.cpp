// The screening window's reload against the bare server call it rests on.
//
// One reload is the apply of the window: the wait box, the query through the
// screening chain, the marks of every row, the client filter, the industry
// list, and the grid drawn once. The bare call is GetTableTessavar1 with the
// same text and pairs on the same connection, decoded into a result set and
// nothing more. Figures are medians of N runs of each, taken in turns; the
// ratio says what the window adds to the call, and its goal is 1.5 (the call
// itself has its goal in bench_remote, against plain Connector/C).
//
//   bench_screening [--settings FILE] [--runs N]
//
// FILE: the client settings that scripts/demo writes (default
// <build>/demo-home/quarvel.ini); the demo's database (full market) and
// server must be running. Drawn on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/screening/quarvelfrm.h"
#include "common/servermethods1client.h"
#include "common/settings.h"
#include "common/tessavarsql.h"
#include "platform/data/dataset.h"
#include "platform/ui/messagebox.h"

#include "benchstats.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::median;
using bench::timeMs;

struct Case
{
    const char *name;
    std::function<void(TQuarvelFrm &)> criteria;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString settings = QStringLiteral(QUARVEL_BENCH_BINARY_DIR "/demo-home/quarvel.ini");
    int runs = 15;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--settings"))
            settings = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[i + 1].toInt());
    }
    if (!QFileInfo::exists(settings)) {
        std::fprintf(stderr, "bench_screening: no client settings %s (run scripts/demo first)\n", qPrintable(settings));
        return 1;
    }
    Settings::setFile(settings);
    qui::setMessageHook([](qui::MessageKind, const QString &, const QString &text) {
        std::fprintf(stderr, "bench_screening: message: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    });

    DmServer = new TDmServer;
    DmServer->DataModuleCreate();
    if (!DmServer->SQLConnection.isConnected()) {
        std::fprintf(stderr, "bench_screening: no server answers (run scripts/demo first)\n");
        return 1;
    }
    auto *window = new TQuarvelFrm;
    QuarvelFrm = window;
    window->resize(1314, 835);
    window->show();
    window->Timer1->stop();
    QCoreApplication::processEvents();

    TServerMethods1Client client(&DmServer->SQLConnection, false);
    const Case cases[] = {
        {"whole market (no criteria)",
         [](TQuarvelFrm &w) {
             for (QCheckBox *c : {w.CheckBox1, w.CheckBox3, w.CheckBox5, w.CheckBox15})
                 c->setChecked(false);
             w.CheckBox9->setChecked(true);
             w.CheckBox12->setChecked(true);
         }},
        {"default criteria", [](TQuarvelFrm &w) {
             w.Label10Click();
             w.CheckBox9->setChecked(false);
             w.CheckBox12->setChecked(false);
         }},
    };

    std::printf("%-28s %8s %10s %10s %7s\n", "screening", "rows", "reload ms", "call ms", "ratio");
    for (const Case &c : cases) {
        c.criteria(*window);
        const QString condition = make_tessavar_sql(window->criteria());
        QList<ParamPair> pairs;
        setTessavarPairs(pairs, condition, window->thresholds());
        const QString sql = tessavarStatement(condition);

        std::vector<double> reload, call, apply, draw;
        int rows = 0;
        int fetched = 0;
        for (int i = 0; i < runs + 1; ++i) {
            double a = 0;
            const double r = timeMs([&] {
                a = timeMs([&] { window->Button1Click(); });
                window->DBGrid1->viewport()->repaint();
            });
            const double b = timeMs([&] { fetched = int(client.GetTableTessavar1(sql, pairs).rows.size()); });
            if (i == 0)
                continue; // warm-up
            reload.push_back(r);
            call.push_back(b);
            apply.push_back(a);
            draw.push_back(r - a);
            rows = window->Label5->text().toInt();
        }
        const double mr = median(reload);
        const double mc = median(call);
        std::printf("%-28s %8d %10.2f %10.2f %7.2f   (%d rows fetched; apply %.2f ms, grid drawn %.2f ms)\n", c.name,
                    rows, mr, mc, mc > 0 ? mr / mc : 0, fetched, median(apply), median(draw));
    }
    window->hide();
    delete window;
    delete DmServer;
    DmServer = nullptr;
    return 0;
}
