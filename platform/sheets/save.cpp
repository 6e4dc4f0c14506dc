/*
 * Turns a workbook into a file. save() settles the format from the argument or the path's
 * extension, checks the workbook against that format's limits, and then opens a QSaveFile at the
 * path. It builds the bytes with the .xls compound-file writer or the .xlsx exporter, writes them
 * and commits. Every failure comes back as a SaveResult, and write failures carry a message that
 * quotes the path.
 */
#include "platform/sheets/save.h"

#include "platform/sheets/biff8writer.h"
#include "platform/sheets/compoundfile.h"
#include "platform/sheets/workbook.h"
#include "platform/sheets/workbookcheck.h"
#include "platform/sheets/xlsxexport.h"

#include <QFileInfo>
#include <QSaveFile>

namespace qsheets {

namespace {

SaveResult cannotWrite(const QString &path, const QString &reason)
{
    // Gives every write failure, whether from the file or from the .xlsx exporter, the same
    // CannotWrite wording with the path quoted.
    return {SaveError::CannotWrite, QStringLiteral("Cannot write the workbook \"%1\": %2").arg(path, reason)};
}

} // namespace

std::optional<FileFormat> formatFromPath(const QString &path)
{
    // suffix() takes the text after the last dot and toLower() makes the test ignore letter case,
    // so "Book.XLSX" gives Xlsx while "book" or "book.csv" gives no format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return FileFormat::Xlsx;
    if (suffix == QLatin1String("xls"))
        return FileFormat::Xls;
    return std::nullopt;
}

SaveResult save(const Workbook &workbook, const QString &path, FileFormat format)
{
    if (format == FileFormat::FromExtension) {
        const std::optional<FileFormat> fromPath = formatFromPath(path);
        if (!fromPath)
            return {SaveError::UnknownFormat,
                    QStringLiteral("The file name \"%1\" ends neither in .xlsx nor in .xls.").arg(path)};
        format = *fromPath;
    }
    const FormatLimits limits = format == FileFormat::Xls ? FormatLimits::xls() : FormatLimits::xlsx();
    if (SaveResult r = checkWorkbook(workbook, limits); !r)
        return r;

    // Open first, so that an unwritable path is reported before any work.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(path, file.errorString());

    QByteArray bytes;
    if (format == FileFormat::Xls) {
        bytes = compoundFile(QStringLiteral("Workbook"), biff8WorkbookStream(workbook));
    } else if (SaveResult r = xlsxBytes(workbook, bytes); !r) {
        return cannotWrite(path, r.message);
    }
    if (file.write(bytes) != bytes.size())
        return cannotWrite(path, file.errorString());
    // Until commit() the bytes sit in a temporary file beside the target; any earlier return lets
    // QSaveFile discard that file, so the path is never touched.
    if (!file.commit())
        return cannotWrite(path, file.errorString());
    return {};
}

} // namespace qsheets
