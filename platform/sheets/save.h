#pragma once

#include <QString>

#include <optional>

namespace qsheets {

class Workbook;

enum class FileFormat {
    FromExtension,  // ".xlsx" or ".xls", in any letter case
    Xlsx,           // Office Open XML workbook
    Xls,            // Excel 97-2003 workbook (BIFF8)
};

enum class SaveError {
    None,
    UnknownFormat,  // the file name ends neither in .xlsx nor in .xls
    InvalidContent, // a sheet name, format reference or number that no workbook can hold
    BeyondLimits,   // more rows, columns or characters than the format allows
    CannotWrite,    // the file could not be written; nothing was left at the path
};

struct SaveResult
{
    SaveError error = SaveError::None;
    QString message;

    bool ok() const { return error == SaveError::None; }
    explicit operator bool() const { return ok(); }
};

// The format named by the file's extension, if it names one.
std::optional<FileFormat> formatFromPath(const QString &path);

// Writes the workbook to `path`. The file is written beside the target and moved
// over it only when complete, so a failure never leaves a partial file there.
SaveResult save(const Workbook &workbook, const QString &path, FileFormat format = FileFormat::FromExtension);

} // namespace qsheets
