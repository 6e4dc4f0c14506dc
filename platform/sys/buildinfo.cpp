/*
 * Reports and compares program versions. Every query goes through current(), which returns the
 * test override when one is set and otherwise the build's four numbers, so setting an override
 * changes all the answers at once.
 */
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
    // A text with fewer than three parts counts as no conflict; the third part is required but
    // never read.
    if (parts.size() < 3)
        return true;
    bool okA = false;
    bool okB = false;
    const qint64 a = parts.at(0).trimmed().toLongLong(&okA);
    const qint64 b = parts.at(1).trimmed().toLongLong(&okB);
    if (!okA || !okB)
        return true;
    const BuildVersion own = current();
    // The majors decide first: own 4.0 against "3.10.2" is no conflict, but own 3.9 against it is
    // one because 9 < 10.
    if (own.major != a)
        return own.major > a;
    return own.minor >= b;
}

std::optional<BuildVersion> parseVersion(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 4)
        return std::nullopt;
    // Numbers that are not given stay 0, so "3.10" becomes 3.10.0.0.
    quint16 numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        // Latin digits only; a sign or a blank inside is not a version.
        if (part.isEmpty() || part.size() > 5)
            return std::nullopt;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        // The length test lets up to 99999 through, so the range check still rejects anything
        // above 65535; leading zeros are accepted, so "007" gives 7.
        const uint n = part.toUInt();
        if (n > 0xFFFF)
            return std::nullopt;
        numbers[i] = static_cast<quint16>(n);
    }
    return BuildVersion{numbers[0], numbers[1], numbers[2], numbers[3]};
}

int compareVersions(const BuildVersion &a, const BuildVersion &b)
{
    const quint16 left[] = {a.major, a.minor, a.release, a.build};
    const quint16 right[] = {b.major, b.minor, b.release, b.build};
    for (int i = 0; i < 4; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

} // namespace qsys
