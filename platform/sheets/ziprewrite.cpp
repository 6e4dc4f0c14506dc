/*
 * Rewrites a zip archive in memory. It walks the central directory and finds each entry's data
 * through its local header. Stored data is used as it is and deflated data is inflated with zlib
 * before it goes to the caller's edit function. Entries the edit changes are deflated again with a
 * new CRC and new sizes, while the others keep their bytes, method and CRC. A fresh archive is
 * then laid out as local headers with data, the central directory and the end record, with every
 * extra field and comment dropped.
 */
#include "platform/sheets/ziprewrite.h"

#include <QList>
#include <QtEndian>

#include <zlib.h>

namespace qsheets {

namespace {

// Record signatures and compression methods of the zip format; flag bit 3 says the CRC and sizes
// follow the data instead of sitting in the local header.
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfCentralDir = 0x06054b50;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint16 kDataDescriptorFlag = 0x0008;

quint16 get16(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 get32(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

void add16(QByteArray &b, quint16 v) { char t[2]; qToLittleEndian(v, t); b.append(t, 2); }
void add32(QByteArray &b, quint32 v) { char t[4]; qToLittleEndian(v, t); b.append(t, 4); }

// One entry as read from its central record, holding what is needed to write both of its headers
// again; data holds the deflated bytes, or the plain bytes for a stored entry.
struct Entry
{
    quint16 versionMadeBy = 0, versionNeeded = 0, flags = 0, method = 0, time = 0, date = 0;
    quint32 crc = 0, compressedSize = 0, size = 0, externalAttributes = 0;
    quint16 internalAttributes = 0;
    QByteArray name;
    QByteArray data;          // as stored
};

// Negative window bits select raw deflate with no zlib header, as zip stores it. The output is
// sized to the declared size and filled in one call, and success needs the stream's end with
// exactly that many bytes, so a wrong size in the header fails the entry.
bool inflateRaw(const QByteArray &in, quint32 size, QByteArray &out)
{
    out.resize(size);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END && z.total_out == size;
}

// The output is sized by deflateBound beforehand, so one Z_FINISH call cannot run out of room;
// afterwards it is trimmed to the bytes written. Uses the fastest level and a raw stream to match
// inflateRaw.
bool deflateRaw(const QByteArray &in, QByteArray &out)
{
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(qsizetype(deflateBound(&z, uLong(in.size()))));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

// Stores the reason only when the caller passed somewhere to put it, so each failure is a single
// return.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool rewriteZip(QByteArray &zip, const std::function<bool(const QByteArray &, QByteArray &)> &edit, QString *error)
{
    // The end record is the last 22 bytes unless the archive carries a comment.
    qsizetype end = zip.size() - 22;
    // Scans back byte by byte for the signature, so a 10-byte archive comment puts the record 32
    // bytes before the end. An archive shorter than 22 bytes leaves end negative and fails.
    while (end >= 0 && get32(zip, end) != kEndOfCentralDir)
        --end;
    if (end < 0)
        return fail(error, QStringLiteral("no end of central directory"));
    // The entry count sits at offset 10 of the end record and the directory's start at offset 16;
    // no ZIP64 values are read.
    const quint16 count = get16(zip, end + 10);
    qsizetype at = get32(zip, end + 16);

    QList<Entry> entries;
    for (quint16 i = 0; i < count; ++i) {
        if (at + 46 > zip.size() || get32(zip, at) != kCentralHeader)
            return fail(error, QStringLiteral("damaged central directory"));
        Entry e;
        e.versionMadeBy = get16(zip, at + 4);
        e.versionNeeded = get16(zip, at + 6);
        // The descriptor bit is cleared because the rewritten local headers carry the CRC and
        // sizes, and no descriptor follows the data.
        e.flags = get16(zip, at + 8) & ~kDataDescriptorFlag;
        e.method = get16(zip, at + 10);
        e.time = get16(zip, at + 12);
        e.date = get16(zip, at + 14);
        e.crc = get32(zip, at + 16);
        e.compressedSize = get32(zip, at + 20);
        e.size = get32(zip, at + 24);
        const quint16 nameLength = get16(zip, at + 28);
        const quint16 extraLength = get16(zip, at + 30);
        const quint16 commentLength = get16(zip, at + 32);
        e.internalAttributes = get16(zip, at + 36);
        e.externalAttributes = get32(zip, at + 38);
        const qsizetype local = get32(zip, at + 42);
        e.name = zip.mid(at + 46, nameLength);
        // Moves past the 46 fixed bytes and the three variable fields; a 15-byte name with no
        // extra field or comment moves on 61 bytes.
        at += 46 + nameLength + extraLength + commentLength;

        if (local + 30 > zip.size() || get32(zip, local) != kLocalHeader)
            return fail(error, QStringLiteral("damaged entry %1").arg(QString::fromUtf8(e.name)));
        // The local header's own name and extra lengths are used, since they can differ from the
        // central ones; a 15-byte name with no extra field puts the data 45 bytes after the
        // header.
        const qsizetype dataAt = local + 30 + get16(zip, local + 26) + get16(zip, local + 28);
        if (dataAt + e.compressedSize > zip.size())
            return fail(error, QStringLiteral("truncated entry %1").arg(QString::fromUtf8(e.name)));
        e.data = zip.mid(dataAt, e.compressedSize);

        if (e.method != kStored && e.method != kDeflated)
            return fail(error, QStringLiteral("entry %1 is compressed in an unknown way").arg(QString::fromUtf8(e.name)));
        QByteArray content;
        if (e.method == kStored)
            content = e.data;
        else if (!inflateRaw(e.data, e.size, content))
            return fail(error, QStringLiteral("entry %1 does not inflate").arg(QString::fromUtf8(e.name)));
        // A changed entry is always written deflated, even if it was stored before, with sizes and
        // CRC taken from the new content.
        if (edit(e.name, content)) {
            if (!deflateRaw(content, e.data))
                return fail(error, QStringLiteral("entry %1 does not deflate").arg(QString::fromUtf8(e.name)));
            e.method = kDeflated;
            e.size = quint32(content.size());
            e.compressedSize = quint32(e.data.size());
            // crc32(0, Z_NULL, 0) gives zlib's starting value, so this is the CRC of the whole
            // content.
            e.crc = quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(content.constData()),
                                  uInt(content.size())));
        }
        entries.append(std::move(e));
    }

    // A new buffer is built instead of patching the old one, because a changed entry's size moves
    // every later offset.
    QByteArray out;
    QList<quint32> offsets;
    for (const Entry &e : std::as_const(entries)) {
        // Where each local header starts, for the offset field of its central record.
        offsets.append(quint32(out.size()));
        add32(out, kLocalHeader);
        add16(out, e.versionNeeded);
        add16(out, e.flags);
        add16(out, e.method);
        add16(out, e.time);
        add16(out, e.date);
        add32(out, e.crc);
        add32(out, e.compressedSize);
        add32(out, e.size);
        add16(out, quint16(e.name.size()));
        // No extra field is written, so the data follows the name directly.
        add16(out, 0);
        out.append(e.name);
        out.append(e.data);
    }
    const quint32 directoryAt = quint32(out.size());
    // Central records come in the same order as the local headers, each pointing back to its own.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        add32(out, kCentralHeader);
        add16(out, e.versionMadeBy);
        add16(out, e.versionNeeded);
        add16(out, e.flags);
        add16(out, e.method);
        add16(out, e.time);
        add16(out, e.date);
        add32(out, e.crc);
        add32(out, e.compressedSize);
        add32(out, e.size);
        add16(out, quint16(e.name.size()));
        add16(out, 0);                 // extra field
        add16(out, 0);                 // comment
        add16(out, 0);                 // disk
        add16(out, e.internalAttributes);
        add32(out, e.externalAttributes);
        add32(out, offsets[i]);
        out.append(e.name);
    }
    const quint32 directorySize = quint32(out.size()) - directoryAt;
    add32(out, kEndOfCentralDir);
    // Both disk numbers are 0 and the count appears twice, for this disk and in total, as a
    // single-disk archive needs; the archive comment length is 0.
    add16(out, 0);
    add16(out, 0);
    add16(out, quint16(entries.size()));
    add16(out, quint16(entries.size()));
    add32(out, directorySize);
    add32(out, directoryAt);
    add16(out, 0);
    // The caller's buffer is replaced only here, so any failure above leaves it untouched.
    zip = out;
    return true;
}

} // namespace qsheets
