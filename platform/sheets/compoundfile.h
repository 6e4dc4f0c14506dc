#pragma once

#include <QByteArray>
#include <QString>

namespace qsheets {

// A compound file (OLE2 structured storage, version 3, 512-byte sectors) whose root
// storage holds one stream. Streams shorter than the 4096-byte mini-stream cutoff
// are padded with zeros to that size, so that every stream lives in regular
// sectors; readers of BIFF streams stop at the EOF record and ignore the padding.
QByteArray compoundFile(const QString &streamName, const QByteArray &stream);

} // namespace qsheets
