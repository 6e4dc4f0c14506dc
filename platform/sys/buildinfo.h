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

// True when the program's major*10+minor is at least the server's a*10+b,
// where a and b are the first two dot-separated numbers of `serverVersion`.
// A text that does not start with two numbers and a third dot-separated part
// cannot be compared and counts as no conflict.
bool NoConflictVersion(const QString &serverVersion);

// Replaces the build's version, for tests; std::nullopt restores it.
void setBuildVersionOverride(std::optional<BuildVersion> version);

} // namespace qsys
