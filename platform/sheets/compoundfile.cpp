/*
 * Wraps one stream in an OLE2 compound file of 512-byte sectors: after the 512-byte header come
 * the stream's sectors, one directory sector, the FAT sectors and any DIFAT sectors. The FAT and
 * DIFAT counts are solved together first, because they depend on the total sector count they are
 * part of. The header, directory, FAT chains and DIFAT are then written into one zero-filled
 * buffer. Padding short streams up to the mini-stream cutoff keeps every stream in regular
 * sectors, so no mini FAT is needed.
 */
#include "platform/sheets/compoundfile.h"

#include <QtEndian>

namespace qsheets {

namespace {

constexpr int kSectorSize = 512;
constexpr int kEntriesPerFatSector = kSectorSize / 4;
constexpr int kHeaderDifatEntries = 109;
constexpr quint32 kMiniStreamCutoff = 4096;

constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;

void put16(QByteArray &b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// Division rounded up: divUp(10000, 512) is 20.
quint32 divUp(quint64 n, quint64 d) { return quint32((n + d - 1) / d); }

// One 128-byte directory entry.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    // The name is cut to 31 UTF-16 units and the zero-filled rest ends it; the length field counts
    // that terminator, so "Workbook" gives 18.
    QByteArray e(128, '\0');
    const QString shortName = name.left(31);
    for (qsizetype i = 0; i < shortName.size(); ++i)
        put16(e, i * 2, shortName.at(i).unicode());
    put16(e, 64, quint16((shortName.size() + 1) * 2));
    e[66] = char(type);
    e[67] = 1;                       // black: a tree of one node per level is a valid red-black tree
    put32(e, 68, kNoStream);         // left sibling
    put32(e, 72, kNoStream);         // right sibling
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

// An unused entry: zeroed, with every link set to no stream.
QByteArray unusedEntry()
{
    QByteArray e(128, '\0');
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, kNoStream);
    return e;
}

} // namespace

QByteArray compoundFile(const QString &streamName, const QByteArray &stream)
{
    QByteArray data = stream;
    if (quint32(data.size()) < kMiniStreamCutoff)
        data.append(QByteArray(kMiniStreamCutoff - data.size(), '\0'));
    const quint32 streamSize = quint32(data.size());
    const quint32 streamSectors = divUp(streamSize, kSectorSize);
    const quint32 dirSectors = 1;

    // The FAT covers every sector, its own and the DIFAT's among them.
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    // A 10000-byte stream fills 20 sectors; with the directory that is 21, needing 1 FAT sector,
    // and 22 still needs 1, so the loop ends with one FAT sector and no DIFAT. Each DIFAT sector
    // lists 127 FAT sectors, its last slot linking to the next.
    for (;;) {
        const quint32 total = streamSectors + dirSectors + fatSectors + difatSectors;
        const quint32 needFat = divUp(total, kEntriesPerFatSector);
        const quint32 needDifat =
            needFat > kHeaderDifatEntries ? divUp(needFat - kHeaderDifatEntries, kEntriesPerFatSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirStart = streamSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fatSectors;
    const quint32 totalSectors = difatStart + difatSectors;

    // One extra sector for the header, which sectorOffset also skips.
    QByteArray out(qsizetype(kSectorSize) * (1 + totalSectors), '\0');

    // Header.
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    memcpy(out.data(), signature, 8);
    put16(out, 24, 0x003E);          // minor version
    put16(out, 26, 0x0003);          // major version 3: 512-byte sectors
    put16(out, 28, 0xFFFE);          // little-endian
    put16(out, 30, 9);               // sector size 2^9
    put16(out, 32, 6);               // mini sector size 2^6
    put32(out, 44, fatSectors);
    put32(out, 48, dirStart);
    put32(out, 56, kMiniStreamCutoff);
    put32(out, 60, kEndOfChain);     // no mini FAT
    put32(out, 64, 0);
    put32(out, 68, difatSectors ? difatStart : kEndOfChain);
    put32(out, 72, difatSectors);
    // The header lists the first 109 FAT sectors; the DIFAT sectors list the rest.
    for (quint32 i = 0; i < kHeaderDifatEntries; ++i)
        put32(out, 76 + 4 * i, i < fatSectors ? fatStart + i : kFreeSect);

    auto sectorOffset = [](quint32 sector) { return qsizetype(kSectorSize) * (1 + sector); };

    // The stream, in consecutive sectors from sector 0.
    memcpy(out.data() + sectorOffset(0), data.constData(), data.size());

    // Directory: the root storage with the stream as its only child.
    QByteArray dir = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0)
                     + directoryEntry(streamName, 2, kNoStream, 0, streamSize) + unusedEntry() + unusedEntry();
    memcpy(out.data() + sectorOffset(dirStart), dir.constData(), dir.size());

    // FAT.
    const qsizetype fatAt = sectorOffset(fatStart);
    // Each stream sector chains to the next and the last ends the chain; the directory is a
    // one-sector chain, FAT and DIFAT sectors carry their own markers and the rest stay free.
    for (quint32 i = 0; i < fatSectors * kEntriesPerFatSector; ++i) {
        quint32 v = kFreeSect;
        if (i < streamSectors)
            v = (i + 1 == streamSectors) ? kEndOfChain : i + 1;
        else if (i == dirStart)
            v = kEndOfChain;
        else if (i >= fatStart && i < difatStart)
            v = kFatSect;
        else if (i >= difatStart && i < totalSectors)
            v = kDifSect;
        put32(out, fatAt + 4 * qsizetype(i), v);
    }

    // DIFAT sectors for the FAT sectors beyond the header's 109.
    for (quint32 d = 0; d < difatSectors; ++d) {
        const qsizetype at = sectorOffset(difatStart + d);
        for (quint32 k = 0; k < kEntriesPerFatSector - 1; ++k) {
            // DIFAT sector d covers FAT sectors 109 + 127 × d onward.
            const quint32 fatIndex = kHeaderDifatEntries + d * (kEntriesPerFatSector - 1) + k;
            put32(out, at + 4 * k, fatIndex < fatSectors ? fatStart + fatIndex : kFreeSect);
        }
        put32(out, at + 4 * (kEntriesPerFatSector - 1), d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
    }
    return out;
}

} // namespace qsheets
