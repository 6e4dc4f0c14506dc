// Start-up of the main program, from the process start to the ready main
// window (start-up checks, sign-in, company list, notices, reply mark),
// against the same program reduced to an empty Qt window of the main window's
// size. Each run is a fresh process; the figures are medians, with the peak
// resident memory of the processes.
//
//   bench_startup [--settings FILE] [--data FOLDER] [--runs N]
//
// FILE and FOLDER: the client settings and the XDG data home that scripts/demo
// writes (default <build>/demo-home/quarvel.ini and <build>/demo-home/data);
// the demo's database and server must be running. The windows are drawn on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise; message boxes
// are answered at once.

#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/programblock.h"
#include "client/core/programexit.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Peak resident memory of this process in kB.
long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

void ready(const QElapsedTimer &since)
{
    std::printf("READY %lld %ld\n", since.elapsed(), peakKb());
    std::fflush(stdout);
}

int childFull(int argc, char **argv)
{
    QElapsedTimer since;
    since.start();
    qui::Application app(argc, argv);
    int boxes = 0;
    qui::setMessageHook([&boxes](qui::MessageKind, const QString &, const QString &) {
        ++boxes;
        return QMessageBox::Ok;
    });
    setEndProgramHandler([] {
        std::printf("ENDED\n");
        std::fflush(stdout);
        std::_Exit(2);
    });
    runProgramBlock();
    QObject::connect(mainFrm, &TmainFrm::startupFinished, &app, [&] {
        ready(since);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    const int result = app.exec();
    endProgramBlock();
    return result;
}

int childEmpty(int argc, char **argv)
{
    QElapsedTimer since;
    since.start();
    QApplication app(argc, argv);
    QMainWindow window;
    window.setFixedSize(1200, 696);
    window.show();
    QTimer::singleShot(0, &app, [&] {
        ready(since);
        app.quit();
    });
    return app.exec();
}

struct Run
{
    double ms = 0;      // spawn to ready, seen from outside
    long peakKb = 0;
    bool ok = false;
};

Run spawn(const QString &mode, const QProcessEnvironment &env)
{
    Run run;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    QByteArray out;
    while (p.waitForReadyRead(120000) || p.state() == QProcess::Running) {
        out += p.readAll();
        const qsizetype at = out.indexOf("READY ");
        if (at >= 0 && out.indexOf('\n', at) > at) {
            run.ms = double(t.nsecsElapsed()) / 1e6;
            const QList<QByteArray> parts = out.mid(at).split('\n').value(0).split(' ');
            run.peakKb = parts.value(2).toLong();
            run.ok = true;
            break;
        }
        if (out.contains("ENDED") || p.state() != QProcess::Running)
            break;
    }
    p.waitForFinished(30000);
    if (!run.ok)
        std::fprintf(stderr, "bench_startup: the %s run did not get ready:\n%s\n", qPrintable(mode), out.constData());
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return qstrcmp(argv[2], "full") == 0 ? childFull(argc, argv) : childEmpty(argc, argv);
    }

    QCoreApplication app(argc, argv);
    QString settings = QStringLiteral(QUARVEL_BENCH_BINARY_DIR "/demo-home/quarvel.ini");
    QString data = QStringLiteral(QUARVEL_BENCH_BINARY_DIR "/demo-home/data");
    int runs = 7;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--settings"))
            settings = args[i + 1];
        else if (args[i] == QLatin1String("--data"))
            data = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[i + 1].toInt());
    }
    if (!QFileInfo::exists(settings)) {
        std::fprintf(stderr, "bench_startup: no client settings %s (run scripts/demo first)\n", qPrintable(settings));
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUARVEL_SETTINGS"), settings);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    // A user of the program runs a Persian system; on another language the
    // start-up stops at the fonts window and waits for its button.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("fa_IR.UTF-8"));

    std::vector<double> full, empty;
    long fullPeak = 0, emptyPeak = 0;
    // Alternate the two, so that drift on the machine hits both alike.
    for (int i = 0; i < runs; ++i) {
        const Run f = spawn(QStringLiteral("full"), env);
        const Run e = spawn(QStringLiteral("empty"), env);
        if (!f.ok || !e.ok)
            return 1;
        full.push_back(f.ms);
        empty.push_back(e.ms);
        fullPeak = std::max(fullPeak, f.peakKb);
        emptyPeak = std::max(emptyPeak, e.peakKb);
    }
    const double fm = median(full), em = median(empty);
    std::printf("start-up to a ready window, median of %d runs (%s platform)\n", runs,
                qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "offscreen" : qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("  quarvel, signed in, against the server: %8.1f ms   peak %6ld kB\n", fm, fullPeak);
    std::printf("  an empty Qt window of the same size:    %8.1f ms   peak %6ld kB\n", em, emptyPeak);
    std::printf("  ratio: %.2f   memory ratio: %.2f\n", em > 0 ? fm / em : 0.0,
                emptyPeak > 0 ? double(fullPeak) / double(emptyPeak) : 0.0);
    return 0;
}
