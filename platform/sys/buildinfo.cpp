#include "platform/sys/buildinfo.h"

#include <QStringList>

namespace qsys {

namespace {

std::optional<BuildVersion> g_override;

BuildVersion current()
{
    if (g_override)
        return *g_override;
    return {QUARVEL_VERSION_MAJOR, QUARVEL_VERSION_MINOR, QUARVEL_VERSION_PATCH, QUARVEL_VERSION_TWEAK};
}

} // namespace

void setBuildVersionOverride(std::optional<BuildVersion> version)
{
    g_override = version;
}

void GetBuildInfo(quint16 &V1, quint16 &V2, quint16 &V3, quint16 &V4)
{
    const BuildVersion v = current();
    V1 = v.major;
    V2 = v.minor;
    V3 = v.release;
    V4 = v.build;
}

QString GetBuildInfoAsString()
{
    const BuildVersion v = current();
    return QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
}

bool NoConflictVersion(const QString &serverVersion)
{
    const QStringList parts = serverVersion.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return true;
    bool okA = false;
    bool okB = false;
    const int a = parts.at(0).trimmed().toInt(&okA);
    const int b = parts.at(1).trimmed().toInt(&okB);
    if (!okA || !okB)
        return true;
    const BuildVersion own = current();
    return static_cast<qint64>(own.major) * 10 + own.minor >= static_cast<qint64>(a) * 10 + b;
}

} // namespace qsys
