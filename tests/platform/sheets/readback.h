#pragma once

#include "platform/sheets/save.h"

#include <QJsonObject>
#include <QString>

namespace sheetstest {

// Runs readback.py (openpyxl for .xlsx, xlrd for .xls) on a file and returns its
// JSON; on failure the reason is in `error` and the object is empty.
QJsonObject readBack(const QString &mode, const QString &path, QString *error);

const char *formatName(qsheets::FileFormat format);
QString extension(qsheets::FileFormat format);

} // namespace sheetstest
