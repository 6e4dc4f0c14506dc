/*
 * Timing and statistics helpers shared by the benchmarks, plus reading of database connect
 * parameters. timeMs times one call. inTurns interleaves its contenders through timeMs and reduces
 * each one's times with median. median and percentile both sort a copy of their input.
 * readDbParams fills a DbParams from the [database] section of an INI file.
 */
#include "benchstats.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace bench {

// An even count averages the two middle values: {1, 3, 5, 7} gives 4. An empty list gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank, rounded half up: 5 values at p = 0.99 give index 3.96 + 0.5, which truncates
    // to 4, the largest value.
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

std::vector<double> inTurns(int rounds, const std::vector<std::function<void()>> &contenders)
{
    std::vector<std::vector<double>> times(contenders.size());
    // Runs rounds + 1 rounds. Round 0 is timed but thrown away as warm-up.
    for (int r = 0; r <= rounds; ++r) {
        for (size_t i = 0; i < contenders.size(); ++i) {
            const double ms = timeMs(contenders[i]);
            if (r > 0)
                times[i].push_back(ms);
        }
    }
    std::vector<double> out;
    for (const auto &t : times)
        out.push_back(median(t));
    return out;
}

bool readDbParams(const QString &iniPath, DbParams *out)
{
    // A missing file returns false and leaves `*out` untouched.
    if (!QFileInfo::exists(iniPath))
        return false;
    QSettings ini(iniPath, QSettings::IniFormat);
    out->host = ini.value(QStringLiteral("database/host")).toString().toStdString();
    out->port = ini.value(QStringLiteral("database/port")).toUInt();
    out->socket = ini.value(QStringLiteral("database/socket")).toString().toStdString();
    out->user = ini.value(QStringLiteral("database/user")).toString().toStdString();
    out->password = ini.value(QStringLiteral("database/password")).toString().toStdString();
    out->database = ini.value(QStringLiteral("database/name")).toString().toStdString();
    // Succeeds only when both a user and a database name were read.
    return !out->user.empty() && !out->database.empty();
}

} // namespace bench
