// quarvel-demodata: writes the demo market as SQL for db/schema.sql.
//
//   quarvel-demodata [--size small|full|2x|4x] [--seed N] [--today yyyy/mm/dd] [--part K/N]
//                    [--output FILE]
//
// --part K/N (0 <= K < N) writes one of N parts: part 0 every table but trades,
// the others the trades of their share of the companies. The N parts together
// are the whole data, loadable in parallel.
// 2x and 4x are the full market with twice and four times the companies.
// --today is the Persian date of the last day of the data (default: today).
// The SQL goes to standard output unless --output names a file; a summary goes to
// standard error.
#include "demodata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

int usage(const char *message)
{
    std::fprintf(stderr, "quarvel-demodata: %s\n"
                         "usage: quarvel-demodata [--size small|full|2x|4x] [--seed N] [--today yyyy/mm/dd] [--part K/N]"
                         " [--output FILE]\n",
                 message);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    demodata::Options options;
    QString output;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString *out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--size")) {
            if (!value(&v))
                return usage("--size needs small, full, 2x or 4x");
            options.scale = 1;
            if (v == QLatin1String("small"))
                options.size = demodata::Size::Small;
            else if (v == QLatin1String("full"))
                options.size = demodata::Size::Full;
            else if (v == QLatin1String("2x") || v == QLatin1String("4x"))
                options.size = demodata::Size::Full, options.scale = v.at(0).digitValue();
            else
                return usage("--size is small, full, 2x or 4x");
        } else if (a == QLatin1String("--seed")) {
            bool ok = false;
            if (!value(&v) || (options.seed = v.toULongLong(&ok), !ok))
                return usage("--seed needs a number");
        } else if (a == QLatin1String("--today")) {
            if (!value(&v) || (options.today = demodata::DemoData::dayFromPersian(v)) < 0)
                return usage("--today needs a Persian date yyyy/mm/dd");
        } else if (a == QLatin1String("--part")) {
            if (!value(&v))
                return usage("--part needs K/N");
            const QStringList kn = v.split(QLatin1Char('/'));
            bool ok1 = false, ok2 = false;
            options.part = kn.size() == 2 ? kn[0].toInt(&ok1) : -1;
            options.parts = kn.size() == 2 ? kn[1].toInt(&ok2) : 0;
            if (!ok1 || !ok2 || options.parts < 1 || options.part < 0 || options.part >= options.parts)
                return usage("--part needs K/N with 0 <= K < N");
        } else if (a == QLatin1String("--output")) {
            if (!value(&output))
                return usage("--output needs a file name");
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            usage("demo data for the Quarvel database");
            return 0;
        } else {
            return usage("unknown argument");
        }
    }

    QFile file;
    if (output.isEmpty()) {
        if (!file.open(stdout, QIODevice::WriteOnly))
            return usage("cannot write to standard output");
    } else {
        file.setFileName(output);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return usage("cannot create the output file");
    }

    QElapsedTimer timer;
    timer.start();
    demodata::DemoData data(options);
    QString error;
    const bool ok = data.write([&](const QByteArray &sql) { return file.write(sql) == sql.size(); }, &error);
    file.close();
    if (!ok) {
        std::fprintf(stderr, "quarvel-demodata: %s\n", qPrintable(error));
        return 1;
    }
    const demodata::Summary &s = data.summary();
    std::fprintf(stderr, "quarvel-demodata: %d companies, %d trading days (%s to %s), %lld rows in %lld ms; demo user %s\n",
                 s.companies, s.tradingDays, s.firstDay.toUtf8().constData(), s.lastDay.toUtf8().constData(),
                 static_cast<long long>(s.rows), static_cast<long long>(timer.elapsed()), demodata::DemoAccountCode);
    return 0;
}
