#pragma once

#include <QString>

#include <optional>

namespace qsys {

struct BuildVersion
{
    quint16 major = 0;
    quint16 minor = 0;
    quint16 release = 0;
    quint16 build = 0;
};

// The program's own version from the build: major, minor, release, build.
void GetBuildInfo(quint16 &V1, quint16 &V2, quint16 &V3, quint16 &V4);

// The four numbers joined by dots, e.g. "3.4.0.0".
QString GetBuildInfoAsString();

// True when the program's (major, minor) is at least the server's (a, b),
// compared as numbers, major first, where a and b are the first two
// dot-separated numbers of `serverVersion` (3.10 is newer than 3.9 and older
// than 4.0). Release and build are not compared. A text that does not start
// with two numbers and a third dot-separated part cannot be compared and
// counts as no conflict.
bool NoConflictVersion(const QString &serverVersion);

// A version text of one to four dot-separated numbers ("3.4.1.0", "3.10"),
// missing numbers counting as 0; std::nullopt for anything else.
std::optional<BuildVersion> parseVersion(const QString &text);

// Negative, zero or positive as `a` is older than, equal to or newer than `b`,
// comparing major, minor, release and build as numbers in that order.
int compareVersions(const BuildVersion &a, const BuildVersion &b);

// Replaces the build's version, for tests; std::nullopt restores it.
void setBuildVersionOverride(std::optional<BuildVersion> version);

} // namespace qsys
