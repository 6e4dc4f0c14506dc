#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace qsheets {

// Changes entries of a zip archive in memory. `edit` gets each entry's name and
// its uncompressed content and returns true when it changed the content; changed
// entries are compressed again, the others are copied as they are. Handles the
// archives that libxlsxwriter writes (stored or deflated entries, no ZIP64).
// Returns false with a reason in `error` when the archive cannot be read.
bool rewriteZip(QByteArray &zip, const std::function<bool(const QByteArray &name, QByteArray &content)> &edit,
                QString *error);

} // namespace qsheets
