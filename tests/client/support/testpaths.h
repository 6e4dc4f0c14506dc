#pragma once

#include <QString>

// Where the test programs find the repository and the build: the variables
// that CTest sets, else the folders this support library was configured with.
namespace TestPaths {

QString sourceDir();
QString binaryDir();
QString scriptsDir();

} // namespace TestPaths
