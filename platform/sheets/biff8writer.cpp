/*
 * Turns a Workbook into the bytes of a BIFF8 workbook stream, built record by record in memory.
 * Biff8Builder::build first gathers the fonts, colours and distinct strings of the whole workbook,
 * because the global FONT, XF, PALETTE and SST records must list them before any sheet refers to
 * them by index. It then writes the globals with a zero stream position in each BOUNDSHEET, and
 * patches each one just before appending that sheet's substream. Stream frames bodies into records
 * and spills long ones into CONTINUE records, Palette maps colours to palette indexes, and Bytes
 * builds little-endian bodies. A builder keeps its state, so each stream needs a fresh one.
 */
#include "platform/sheets/biff8writer.h"

#include "platform/sheets/workbook.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

namespace qsheets {

namespace {

// Record identifiers.
enum : quint16 {
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFont = 0x0031,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kDefColWidth = 0x0055,
    kColInfo = 0x007D,
    kBoundSheet = 0x0085,
    kPalette = 0x0092,
    kInterfaceHdr = 0x00E1,
    kInterfaceEnd = 0x00E2,
    kXf = 0x00E0,
    kMergedCells = 0x00E5,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kExtSst = 0x00FF,
    kDimensions = 0x0200,
    kBlank = 0x0201,
    kNumber = 0x0203,
    kRow = 0x0208,
    kWindow2 = 0x023E,
    kStyle = 0x0293,
    kBof = 0x0809,
};

// Largest body one record carries; Stream::record and writeSst go on in a CONTINUE record once a
// body reaches it.
constexpr int kMaxRecordData = 8224;
// ROW records go out in groups of rows 0-31, 32-63 and so on, with each group's ROW records before
// its cells.
constexpr int kRowsPerBlock = 32;
// Merged ranges per MERGEDCELLS record: 2100 ranges give records of 1026, 1026 and 48.
constexpr int kMergesPerRecord = 1026;
constexpr int kFirstCellXf = 16;        // 15 style XFs and the default cell XF come first
constexpr int kFirstOwnFont = 5;        // after four default fonts; index 4 does not exist
// Row height in twips for rows without a height of their own: 255 twips is 12.75 points.
constexpr int kDefaultRowTwips = 255;

// Colour indexes with a fixed meaning.
constexpr quint16 kAutoFontColour = 0x7FFF;
constexpr quint16 kAutoLineColour = 64;      // window text
constexpr quint16 kAutoBackColour = 65;      // window background
// Palette slot i is colour index 8 + i, so the 56 slots cover indexes 8 to 63.
constexpr int kFirstPaletteIndex = 8;
constexpr int kPaletteSize = 56;

// The built-in colours of indexes 8 to 63.
constexpr std::array<quint32, kPaletteSize> kDefaultPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Little-endian record bodies.
class Bytes
{
public:
    Bytes &u8(quint8 v) { m_b.append(char(v)); return *this; }
    Bytes &u16(quint16 v) { return put(v); }
    Bytes &u32(quint32 v) { return put(v); }
    // The double's bit pattern is copied unchanged through memcpy, then written little-endian like
    // any 64-bit integer.
    Bytes &f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return put(bits);
    }
    Bytes &raw(const QByteArray &b) { m_b.append(b); return *this; }
    const QByteArray &data() const { return m_b; }

private:
    // Writes v in little-endian byte order whatever the host's order.
    template<typename T> Bytes &put(T v)
    {
        char t[sizeof(T)];
        qToLittleEndian(v, t);
        m_b.append(t, sizeof(T));
        return *this;
    }
    QByteArray m_b;
};

// True when every character is at most U+00FF, so the string can be stored one byte per character;
// an empty string fits.
bool fitsOneByte(const QString &s)
{
    for (const QChar ch : s) {
        if (ch.unicode() > 0xFF)
            return false;
    }
    return true;
}

// Characters from..from+count of `s`, one byte each (Latin-1) or UTF-16LE.
void appendChars(QByteArray &out, const QString &s, qsizetype from, qsizetype count, bool wide)
{
    if (wide) {
        const qsizetype at = out.size();
        // Grows once, then writes each UTF-16 code unit in place, two bytes per character.
        out.resize(at + count * 2);
        for (qsizetype i = 0; i < count; ++i)
            qToLittleEndian(quint16(s.at(from + i).unicode()), out.data() + at + i * 2);
    } else {
        // Cutting each character to one byte keeps it intact only because callers pass wide as
        // false just when fitsOneByte holds.
        for (qsizetype i = 0; i < count; ++i)
            out.append(char(s.at(from + i).unicode()));
    }
}

// A string with an 8-bit character count (sheet and font names).
QByteArray shortString(const QString &s)
{
    const bool wide = !fitsOneByte(s);
    QByteArray out;
    // A count byte, then an option byte whose value 1 marks UTF-16 characters.
    out.append(char(quint8(s.size())));
    out.append(char(wide ? 1 : 0));
    appendChars(out, s, 0, s.size(), wide);
    return out;
}

// The palette: colours that equal a built-in one use it; others replace built-in
// entries that nothing uses, from the end of the palette; when none is left a
// colour takes the nearest entry.
class Palette
{
public:
    // Colours equal to a current entry mark that slot used and are indexed there; the others are
    // deduplicated and written over unused slots from slot 55 (index 63) downwards. If slot falls
    // below 0, the colours still pending get no entry of their own and indexOf later gives them
    // the nearest colour.
    void assign(const QList<Rgb> &colours)
    {
        QList<Rgb> pending;
        for (const Rgb &c : colours) {
            // found equals kPaletteSize when no entry holds the colour.
            const qsizetype found = std::find(m_colours.begin(), m_colours.end(), c.toRgb24()) - m_colours.begin();
            if (found < kPaletteSize) {
                m_used[found] = true;
                m_index.insert(c.toRgb24(), quint16(kFirstPaletteIndex + found));
            } else if (!pending.contains(c)) {
                pending.append(c);
            }
        }
        int slot = kPaletteSize - 1;
        for (const Rgb &c : pending) {
            while (slot >= 0 && m_used[slot])
                --slot;
            if (slot < 0)
                break;
            m_colours[slot] = c.toRgb24();
            m_used[slot] = true;
            m_index.insert(c.toRgb24(), quint16(kFirstPaletteIndex + slot));
        }
    }

    // Exact matches come from m_index; otherwise the slot with the smallest squared RGB distance
    // wins, the lowest slot on ties. With the built-in palette, 0xFE0000 is distance 1 from red
    // 0xFF0000 in slot 2 and gets index 10.
    quint16 indexOf(const Rgb &c) const
    {
        if (const auto it = m_index.constFind(c.toRgb24()); it != m_index.cend())
            return *it;
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < kPaletteSize; ++i) {
            const Rgb p = Rgb::fromRgb24(m_colours[i]);
            const long dr = long(p.red) - c.red, dg = long(p.green) - c.green, db = long(p.blue) - c.blue;
            const long d = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return quint16(kFirstPaletteIndex + best);
    }

    // The entry count, then four bytes per entry: red, green, blue and a zero byte.
    QByteArray record() const
    {
        Bytes b;
        b.u16(kPaletteSize);
        for (const quint32 c : m_colours)
            b.u8(quint8(c >> 16)).u8(quint8(c >> 8)).u8(quint8(c)).u8(0);
        return b.data();
    }

private:
    // Starts as the built-in palette; assign overwrites only slots that no format colour matched.
    std::array<quint32, kPaletteSize> m_colours = kDefaultPalette;
    // Set for slots a format colour uses, by matching the built-in colour or by replacing it, so
    // later colours never overwrite them.
    std::array<bool, kPaletteSize> m_used{};
    // 0xRRGGBB to colour index for each colour assign placed.
    QHash<quint32, quint16> m_index;
};

// Appends records to one growing byte array; pos() is the offset where the next record starts,
// kept by build and writeSst to patch lengths and positions later.
class Stream
{
public:
    qsizetype pos() const { return m_data.size(); }
    QByteArray &data() { return m_data; }

    // Writes one record; a body longer than a record holds goes on in CONTINUE records.
    void record(quint16 id, const QByteArray &body)
    {
        // A do-while loop, so an empty body still writes one record of length 0, as EOF and
        // INTERFACEEND need. A 20000-byte body becomes the record with 8224 bytes, then CONTINUE
        // records of 8224 and 3552.
        qsizetype at = 0;
        quint16 type = id;
        do {
            const qsizetype n = std::min<qsizetype>(kMaxRecordData, body.size() - at);
            header(type, quint16(n));
            m_data.append(body.constData() + at, n);
            at += n;
            type = kContinue;
        } while (at < body.size());
    }

    void record(quint16 id, const Bytes &body) { record(id, body.data()); }

    // The record header: identifier, then body length, both 16-bit little-endian.
    void header(quint16 id, quint16 length)
    {
        char t[4];
        qToLittleEndian(id, t);
        qToLittleEndian(length, t + 2);
        m_data.append(t, 4);
    }

    // Both patches overwrite bytes already written, so at must lie inside the data.
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, m_data.data() + at); }
    void patch16(qsizetype at, quint16 v) { qToLittleEndian(v, m_data.data() + at); }

private:
    QByteArray m_data;
};

// The cells one sheet writes: its own, plus blank cells with the top-left cell's
// format over the rest of each merged range, so that fills and borders cover it.
std::map<CellRef, Cell> cellsToWrite(const Sheet &sheet)
{
    // A copy, so adding the blanks leaves the sheet as it is.
    std::map<CellRef, Cell> cells = sheet.cells();
    for (const CellRange &m : sheet.merges()) {
        const Cell *anchor = sheet.cell(m.firstRow, m.firstCol);
        // A merge whose top-left cell is empty spreads format 0.
        const FormatId format = anchor ? anchor->format : 0;
        for (int r = m.firstRow; r <= m.lastRow; ++r) {
            for (int c = m.firstCol; c <= m.lastCol; ++c) {
                Cell blank;
                blank.format = format;
                // try_emplace keeps any existing cell, so only empty positions inside a merge get
                // a blank.
                cells.try_emplace({r, c}, blank);
            }
        }
    }
    return cells;
}

class Biff8Builder
{
public:
    explicit Biff8Builder(const Workbook &workbook) : m_workbook(workbook) {}

    // The collect steps must run before writeGlobals, which reads their tables. Each BOUNDSHEET is
    // patched with the current position just before writeSheet, so it points at that sheet's BOF
    // record.
    QByteArray build()
    {
        collectFonts();
        collectColours();
        collectStrings();
        const QList<qsizetype> sheetPositions = writeGlobals();
        for (int i = 0; i < m_workbook.sheetCount(); ++i) {
            m_out.patch32(sheetPositions[i], quint32(m_out.pos()));
            writeSheet(m_workbook.sheet(i), i);
        }
        return m_out.data();
    }

private:
    // Distinct fonts in order of first use by a format; m_fonts index i becomes font index
    // kFirstOwnFont + i.
    void collectFonts()
    {
        for (int i = 0; i < m_workbook.formatCount(); ++i) {
            const Font &f = m_workbook.format(i).font;
            if (!m_fonts.contains(f))
                m_fonts.append(f);
        }
    }

    // Font colours and fills of every format, deduplicated in order of first use, so earlier
    // formats take the replaced palette slots first.
    void collectColours()
    {
        QList<Rgb> colours;
        for (int i = 0; i < m_workbook.formatCount(); ++i) {
            const CellFormat &f = m_workbook.format(i);
            if (f.font.color && !colours.contains(*f.font.color))
                colours.append(*f.font.color);
            if (f.fill && !colours.contains(*f.fill))
                colours.append(*f.fill);
        }
        m_palette.assign(colours);
    }

    // m_stringRefs counts every text cell, repeats included, while m_strings keeps each text once
    // in order of first appearance; its position is the index LABELSST writes. Merge blanks carry
    // no text, so the sheets' own cells are enough.
    void collectStrings()
    {
        for (int s = 0; s < m_workbook.sheetCount(); ++s) {
            for (const auto &[ref, cell] : m_workbook.sheet(s).cells()) {
                if (!cell.isText())
                    continue;
                ++m_stringRefs;
                const QString &text = std::get<QString>(cell.value);
                if (!m_stringIndex.contains(text)) {
                    m_stringIndex.insert(text, quint32(m_strings.size()));
                    m_strings.append(text);
                }
            }
        }
    }

    // kind is the substream type each caller passes; the other fields are the same for both.
    static Bytes bof(quint16 kind)
    {
        Bytes b;
        b.u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06);
        return b;
    }

    // Returns where each BOUNDSHEET keeps the stream position of its sheet.
    QList<qsizetype> writeGlobals()
    {
        m_out.record(kBof, bof(0x0005));
        m_out.record(kInterfaceHdr, Bytes().u16(1200));
        m_out.record(kInterfaceEnd, QByteArray());
        m_out.record(kCodePage, Bytes().u16(1200));     // UTF-16
        m_out.record(kWindow1, Bytes().u16(0).u16(0).u16(0x3A00).u16(0x2300).u16(0x0038).u16(0).u16(0).u16(1).u16(600));
        m_out.record(kDateMode, Bytes().u16(0));

        // The four default FONT records take indexes 0 to 3; with index 4 skipped, the first of
        // m_fonts is index 5, matching kFirstOwnFont.
        for (int i = 0; i < 4; ++i)
            m_out.record(kFont, fontRecord(Font{}));
        for (const Font &f : std::as_const(m_fonts))
            m_out.record(kFont, fontRecord(f));

        writeXfs();
        m_out.record(kStyle, Bytes().u16(0x8000).u8(0).u8(0xFF));   // built-in "Normal" on XF 0
        m_out.record(kPalette, m_palette.record());

        QList<qsizetype> positions;
        for (int i = 0; i < m_workbook.sheetCount(); ++i) {
            // The +4 skips the record header, so the position points at the BOUNDSHEET's first
            // u32, written as 0 here and patched by build.
            positions.append(m_out.pos() + 4);
            m_out.record(kBoundSheet, Bytes().u32(0).u8(0).u8(0).raw(shortString(m_workbook.sheet(i).name())));
        }
        writeSst();
        m_out.record(kEof, QByteArray());
        return positions;
    }

    // Size in twips, 20 per point: 10 points gives 200. Weight 700 when bold and 400 otherwise;
    // colour is the palette index, or the automatic font colour when the font has none.
    QByteArray fontRecord(const Font &f) const
    {
        const quint16 colour = f.color ? m_palette.indexOf(*f.color) : kAutoFontColour;
        Bytes b;
        b.u16(quint16(std::lround(f.size * 20)))
            .u16(f.bold ? 0x0001 : 0x0000)
            .u16(colour)
            .u16(f.bold ? 700 : 400)
            .u16(0)        // no super- or subscript
            .u8(0)         // no underline
            .u8(0)         // family
            .u8(0)         // character set
            .u8(0)
            .raw(shortString(f.name));
        return b.data();
    }

    void writeXfs()
    {
        // Style XFs 0 to 14 ("Normal" and the built-in styles), then the default cell XF.
        for (int i = 0; i < 15; ++i) {
            m_out.record(kXf, Bytes().u16(0).u16(0).u16(0xFFF5).u8(0x20).u8(0).u8(0)
                                  .u8(i == 0 ? 0x00 : 0xF4).u32(0).u32(0).u16(0x20C0));
        }
        // The default cell XF, index 15, which ROW and COLINFO records name for rows and columns
        // without a format of their own.
        m_out.record(kXf, Bytes().u16(0).u16(0).u16(0x0001).u8(0x20).u8(0).u8(0).u8(0x00).u32(0).u32(0).u16(0x20C0));
        // Workbook format i becomes XF 16 + i, so these must follow the 16 fixed XFs, in format
        // order.
        for (int i = 0; i < m_workbook.formatCount(); ++i)
            m_out.record(kXf, xfRecord(m_workbook.format(i)));
    }

    QByteArray xfRecord(const CellFormat &f) const
    {
        // indexOf always finds the font because collectFonts added the font of every format.
        const int fontIndex = kFirstOwnFont + int(m_fonts.indexOf(f.font));
        quint8 align = 0;
        // Horizontal alignment takes bits 0-2, wrap bit 3 and vertical alignment bits 4-6: Right
        // with wrap and Center gives 3 | 0x08 | 0x10 = 0x1B.
        switch (f.hAlign) {
        case HAlign::General: align = 0; break;
        case HAlign::Left: align = 1; break;
        case HAlign::Center: align = 2; break;
        case HAlign::Right: align = 3; break;
        }
        if (f.wrap)
            align |= 0x08;
        switch (f.vAlign) {
        case VAlign::Top: align |= 0 << 4; break;
        case VAlign::Center: align |= 1 << 4; break;
        case VAlign::Bottom: align |= 2 << 4; break;
        }
        const quint32 thin = 1;
        const Borders &b = f.borders;
        // Each side's line style is a 4-bit field (left 0-3, right 4-7, top 8-11, bottom 12-15),
        // with 1 for thin; the left and right colour indexes start at bits 16 and 23.
        quint32 lines = (b.left ? thin : 0) | (b.right ? thin : 0) << 4 | (b.top ? thin : 0) << 8
                        | (b.bottom ? thin : 0) << 12;
        lines |= quint32(b.left ? kAutoLineColour : 0) << 16 | quint32(b.right ? kAutoLineColour : 0) << 23;
        // Top and bottom colours take bits 0-6 and 7-13 of the second word; sides without a line
        // keep colour 0.
        quint32 lines2 = quint32(b.top ? kAutoLineColour : 0) | quint32(b.bottom ? kAutoLineColour : 0) << 7;
        // Without a fill, the low 7 bits hold the automatic line colour and the bits from 7 the
        // automatic background.
        quint16 pattern = kAutoLineColour | kAutoBackColour << 7;
        if (f.fill) {
            // The fill pattern field starts at bit 26; the solid pattern shows the palette colour
            // put in pattern's low 7 bits.
            lines2 |= quint32(1) << 26;          // solid
            pattern = m_palette.indexOf(*f.fill) | kAutoLineColour << 7;
        }
        Bytes x;
        x.u16(quint16(fontIndex))
            .u16(0)            // number format "General"
            .u16(0x0001)       // locked cell, parent style XF 0
            .u8(align)
            .u8(0)             // no rotation
            .u8(0)             // no indent, reading order from the context
            .u8(0xFC)          // every attribute group is the cell's own
            .u32(lines)
            .u32(lines2)
            .u16(pattern);
        return x.data();
    }

    // The shared strings, continued in CONTINUE records where one record is full;
    // then EXTSST, which points at every few strings for quick lookup.
    void writeSst()
    {
        const int unique = int(m_strings.size());
        // At least 8 strings per bucket, and few enough buckets to stay at or under 128: 100
        // strings give 8 per bucket (13 buckets), 2000 give 16 (125 buckets).
        const int perBucket = std::max(8, (unique + 127) / 128);
        struct Bucket { quint32 streamPos; quint16 recordOffset; };
        QList<Bucket> buckets;

        qsizetype recordStart = m_out.pos();
        // Length 0 for now; closeRecord patches it once the record's size is known.
        m_out.header(kSst, 0);
        // Bytes already in the current SST or CONTINUE body, past its 4-byte header.
        auto used = [&] { return m_out.pos() - recordStart - 4; };
        auto closeRecord = [&] { m_out.patch16(recordStart + 2, quint16(used())); };
        auto newContinue = [&] {
            closeRecord();
            recordStart = m_out.pos();
            m_out.header(kContinue, 0);
        };
        QByteArray &data = m_out.data();
        Bytes counts;
        // Total text cells first, then distinct strings.
        counts.u32(m_stringRefs).u32(quint32(unique));
        data.append(counts.data());

        for (int i = 0; i < unique; ++i) {
            const QString &s = m_strings.at(i);
            const bool wide = !fitsOneByte(s);
            const int charSize = wide ? 2 : 1;
            // The string's header and its first character stay together.
            if (kMaxRecordData - used() < 3 + charSize)
                newContinue();
            // A bucket keeps the stream position of the string's header and its offset from the
            // start of the current record, header included.
            if (i % perBucket == 0)
                buckets.append({quint32(m_out.pos()), quint16(m_out.pos() - recordStart)});
            Bytes head;
            head.u16(quint16(s.size())).u8(wide ? 1 : 0);
            data.append(head.data());
            qsizetype done = 0;
            for (;;) {
                // Room counts whole characters, so a UTF-16 character never splits across records;
                // an empty string appends nothing and ends at once.
                const qsizetype room = (kMaxRecordData - used()) / charSize;
                const qsizetype n = std::min(room, s.size() - done);
                appendChars(data, s, done, n, wide);
                done += n;
                if (done == s.size())
                    break;
                newContinue();
                data.append(char(wide ? 1 : 0));   // a continued string repeats its character size
            }
        }
        // Sets the length of the last SST or CONTINUE record.
        closeRecord();

        Bytes ext;
        ext.u16(quint16(perBucket));
        for (const Bucket &b : std::as_const(buckets))
            ext.u32(b.streamPos).u16(b.recordOffset).u16(0);
        // The bucket size, then for each bucket its stream position, its offset in the record and
        // a reserved zero.
        m_out.record(kExtSst, ext);
    }

    void writeSheet(const Sheet &sheet, int index)
    {
        // Includes the blanks of merged ranges, so DIMENSIONS, ROW and the cell records all see
        // them.
        const std::map<CellRef, Cell> cells = cellsToWrite(sheet);

        m_out.record(kBof, bof(0x0010));
        m_out.record(kDefColWidth, Bytes().u16(8));
        writeColumnWidths(sheet);

        // An empty sheet writes 0 and 0 for both the rows and the columns, since one past the last
        // index of -1 is 0.
        int firstRow = 0, lastRow = -1, firstCol = 0, lastCol = -1;
        if (!cells.empty()) {
            // Taking the first and last keys as the row bounds, like the lower_bound scans below,
            // relies on the map ordering cells by row first, then column.
            firstRow = cells.begin()->first.row;
            lastRow = cells.rbegin()->first.row;
            firstCol = 255;
            for (const auto &[ref, cell] : cells) {
                firstCol = std::min(firstCol, ref.col);
                lastCol = std::max(lastCol, ref.col);
            }
        }
        m_out.record(kDimensions, Bytes().u32(quint32(firstRow)).u32(quint32(lastRow + 1))
                                      .u16(quint16(firstCol)).u16(quint16(lastCol + 1)).u16(0));

        // Rows that need a ROW record: those with cells and those with a height.
        QList<int> rows;
        // lower_bound on (row + 1, INT_MIN) jumps to the first cell of the next row, so each row
        // with cells is added once.
        for (auto it = cells.cbegin(); it != cells.cend(); it = cells.lower_bound({it->first.row + 1, INT_MIN}))
            rows.append(it->first.row);
        for (auto it = sheet.rowHeights().cbegin(); it != sheet.rowHeights().cend(); ++it)
            rows.append(it.key());
        // Sorting and removing repeats merges both lists: a row with cells and a height appears
        // once.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

        // Rows 3, 10 and 40 form blocks {3, 10} and {40}; each block writes all its ROW records,
        // then all its cells.
        for (qsizetype b = 0; b < rows.size();) {
            const int block = rows[b] / kRowsPerBlock;
            qsizetype e = b;
            while (e < rows.size() && rows[e] / kRowsPerBlock == block)
                ++e;
            for (qsizetype i = b; i < e; ++i)
                writeRow(sheet, cells, rows[i]);
            for (qsizetype i = b; i < e; ++i)
                writeCells(cells, rows[i]);
            b = e;
        }

        // Only the first sheet is marked as selected and shown.
        writeWindow2(sheet.view(), index == 0);
        writeMerges(sheet);
        m_out.record(kEof, QByteArray());
    }

    // Runs of consecutive columns with one width share a COLINFO: widths {0: 2341, 1: 2341, 2:
    // 1000} give columns 0-1 and 2-2.
    void writeColumnWidths(const Sheet &sheet)
    {
        const QMap<int, int> &widths = sheet.columnWidths();
        for (auto it = widths.cbegin(); it != widths.cend();) {
            const int first = it.key();
            const int width = it.value();
            int last = first;
            auto next = std::next(it);
            while (next != widths.cend() && next.key() == last + 1 && next.value() == width) {
                last = next.key();
                ++next;
            }
            // 15 is the default cell XF.
            m_out.record(kColInfo, Bytes().u16(quint16(first)).u16(quint16(last)).u16(quint16(width))
                                       .u16(15).u16(0).u16(0));
            it = next;
        }
    }

    void writeRow(const Sheet &sheet, const std::map<CellRef, Cell> &cells, int row)
    {
        // A row that has only a height writes 0 and 0 as its first and one-past-last columns.
        int colMic = 0, colMac = 0;
        const auto first = cells.lower_bound({row, INT_MIN});
        if (first != cells.end() && first->first.row == row) {
            colMic = first->first.col;
            // One past the last cell's column: cells in columns 2 and 7 give 2 and 8.
            colMac = std::prev(cells.lower_bound({row + 1, INT_MIN}))->first.col + 1;
        }
        const auto height = sheet.rowHeights().constFind(row);
        const bool custom = height != sheet.rowHeights().cend();
        quint32 flags = 0x0100 | quint32(15) << 16;    // reserved bit, default XF
        int twips = kDefaultRowTwips;
        // A height of 0 sets the hidden flag and keeps the default height.
        if (custom && *height == 0)
            flags |= 0x0020;                           // a row of no height is hidden
        else if (custom) {
            flags |= 0x0040;                           // height set by hand
            twips = *height;
        }
        m_out.record(kRow, Bytes().u16(quint16(row)).u16(quint16(colMic)).u16(quint16(colMac))
                               .u16(quint16(twips)).u16(0).u16(0).u32(flags));
    }

    void writeCells(const std::map<CellRef, Cell> &cells, int row)
    {
        const auto end = cells.lower_bound({row + 1, INT_MIN});
        for (auto it = cells.lower_bound({row, INT_MIN}); it != end; ++it) {
            const CellRef &ref = it->first;
            const Cell &cell = it->second;
            // Format id f is XF 16 + f, the order writeXfs wrote them in.
            const quint16 xf = quint16(kFirstCellXf + cell.format);
            Bytes b;
            b.u16(quint16(ref.row)).u16(quint16(ref.col)).u16(xf);
            if (cell.isText()) {
                // The string's SST index as collectStrings assigned it.
                m_out.record(kLabelSst, b.u32(m_stringIndex.value(std::get<QString>(cell.value))));
            } else if (cell.isNumber()) {
                m_out.record(kNumber, b.f64(cell.number()));
            } else {
                // Cells that are neither text nor number, merge blanks among them, carry only
                // their format.
                m_out.record(kBlank, b);
            }
        }
    }

    void writeWindow2(const SheetView &view, bool active)
    {
        quint16 flags = 0x0020 | 0x0080;              // automatic grid colour, outline symbols
        if (view.showGridLines)
            flags |= 0x0002;
        if (view.showHeadings)
            flags |= 0x0004;
        if (view.showZeros)
            flags |= 0x0010;
        if (view.rightToLeft)
            flags |= 0x0040;
        if (active)
            flags |= 0x0200 | 0x0400;                 // selected and shown
        // The grid line colour field holds the automatic line colour; the other fields are zero.
        m_out.record(kWindow2, Bytes().u16(flags).u16(0).u16(0).u16(kAutoLineColour).u16(0).u16(0).u16(0).u32(0));
    }

    void writeMerges(const Sheet &sheet)
    {
        const QList<CellRange> &merges = sheet.merges();
        for (qsizetype at = 0; at < merges.size(); at += kMergesPerRecord) {
            const qsizetype n = std::min<qsizetype>(kMergesPerRecord, merges.size() - at);
            Bytes b;
            b.u16(quint16(n));
            for (qsizetype i = at; i < at + n; ++i) {
                const CellRange &m = merges[i];
                b.u16(quint16(m.firstRow)).u16(quint16(m.lastRow)).u16(quint16(m.firstCol)).u16(quint16(m.lastCol));
            }
            m_out.record(kMergedCells, b);
        }
    }

    // A reference: the workbook must outlive the builder.
    const Workbook &m_workbook;
    Stream m_out;
    QList<Font> m_fonts;
    Palette m_palette;
    // Distinct texts in SST order, with m_stringIndex giving each one's index and m_stringRefs the
    // total text cells for the SST header.
    QList<QString> m_strings;
    QHash<QString, quint32> m_stringIndex;
    quint32 m_stringRefs = 0;
};

} // namespace

// A fresh builder per call, since a builder's tables and stream only grow.
QByteArray biff8WorkbookStream(const Workbook &workbook)
{
    return Biff8Builder(workbook).build();
}

} // namespace qsheets
