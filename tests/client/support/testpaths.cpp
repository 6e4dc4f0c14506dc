/*
 * Each folder comes from its environment variable when that is set and non-empty, else from the
 * build-time default; scriptsDir follows sourceDir.
 */
#include "testpaths.h"

namespace TestPaths {

QString sourceDir()
{
    const QString env = qEnvironmentVariable("QUARVEL_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(QUARVEL_TESTENV_SOURCE_DIR) : env;
}

QString binaryDir()
{
    const QString env = qEnvironmentVariable("QUARVEL_BINARY_DIR");
    return env.isEmpty() ? QStringLiteral(QUARVEL_TESTENV_BINARY_DIR) : env;
}

QString scriptsDir()
{
    return sourceDir() + QStringLiteral("/scripts");
}

} // namespace TestPaths
