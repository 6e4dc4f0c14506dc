/*
 * Keeps an INI file in memory as a list of parsed lines, each holding its own text, so that
 * comments and unknown lines keep their text through a rewrite. A constructor resolves the path by
 * case-insensitive name. reload() or load() then decodes the bytes, recording the encoding, the
 * mark and the line end, and parse() splits the text into Section, Entry and Other lines. Lookups
 * go through findSection, sectionEnd and findEntry, which compare names regardless of case.
 * setValue and removeKey edit m_lines in place, and save() joins each line's text with the
 * recorded line end and encodes it back.
 */
#include "platform/ui/inifile.h"

#include "platform/ui/codepage1256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace qui {

namespace {

// Shared by every name comparison here (file, section and key), so all of them ignore letter case
// the same way.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The exact name is tried first, so the common case needs no directory listing. Otherwise the
// first listed entry that matches regardless of case wins, with hidden and system files included.
// With no match, or no such folder, the plain join comes back, so a new file gets the name as
// given.
QString IniFile::findFile(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    if (dir.exists(fileName))
        return dir.filePath(fileName);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        if (sameName(entry, fileName))
            return dir.filePath(entry);
    return dir.filePath(fileName);
}

// A missing file leaves m_lines empty and the status Ok, so reads return their defaults and a save
// creates the file.
IniFile::IniFile(const QString &path)
{
    const QFileInfo info(path);
    m_path = findFile(info.path(), info.fileName());
    reload();
}

// Marks the file as existing without checking the disk; the status stays Ok unless load() finds
// the bytes are not text.
IniFile::IniFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    m_path = findFile(info.path(), info.fileName());
    m_exists = true;
    load(bytes);
}

QString IniFile::path() const
{
    return m_path;
}

bool IniFile::exists() const
{
    return m_exists;
}

IniFile::Status IniFile::status() const
{
    return m_status;
}

IniFile::Status IniFile::reload()
{
    // Every derived field is reset first, so rereading a file that has changed encoding or
    // vanished keeps no old encoding, mark, line end or lines.
    m_lines.clear();
    m_bom = false;
    m_encoding = Encoding::Utf8;
    m_eol = QStringLiteral("\n");
    m_status = {};
    QFile file(m_path);
    // A missing file is not an error: the status stays Ok with no lines.
    m_exists = file.exists();
    if (!m_exists)
        return m_status;
    if (!file.open(QIODevice::ReadOnly)) {
        m_status = {Status::ReadFailed, file.errorString()};
        return m_status;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got even when the read fails partway, so the error is checked
    // separately before the bytes are used.
    if (file.error() != QFileDevice::NoError) {
        m_status = {Status::ReadFailed, file.errorString()};
        return m_status;
    }
    load(bytes);
    return m_status;
}

void IniFile::load(const QByteArray &bytes)
{
    QString text;
    // On failure m_lines stays empty, and save() refuses a NotText file, so the unreadable file is
    // not overwritten by an empty one.
    if (!decode(bytes, &text)) {
        m_status = {Status::NotText,
                    QStringLiteral("%1 is not text in UTF-16, UTF-8 or windows-1256").arg(QDir::toNativeSeparators(m_path))};
        return;
    }
    parse(text);
}

// The order of the checks matters. A byte-order mark decides first; then a NUL byte rules out both
// unmarked readings; then strict UTF-8 is tried; windows-1256 is the fallback, after which decode
// reports success.
bool IniFile::decode(const QByteArray &bytes, QString *text)
{
    const auto marked = QStringConverter::encodingForData(bytes);
    if (marked) {
        m_bom = true;
        switch (*marked) {
        case QStringConverter::Utf8: m_encoding = Encoding::Utf8; break;
        case QStringConverter::Utf16LE: m_encoding = Encoding::Utf16LE; break;
        case QStringConverter::Utf16BE: m_encoding = Encoding::Utf16BE; break;
        default: return false; // UTF-32: no INI file is written so
        }
        QStringDecoder decoder(*marked); // drops the mark
        *text = decoder.decode(bytes);
        // A marked file with malformed bytes becomes NotText rather than falling back to another
        // encoding.
        if (decoder.hasError())
            return false;
        // UTF-16 comes in whole code units with its surrogates paired.
        return m_encoding == Encoding::Utf8 || (bytes.size() % 2 == 0 && text->isValidUtf16());
    }
    m_bom = false;
    // A NUL byte makes unmarked bytes NotText, whichever of the readings below would have accepted
    // them.
    if (bytes.contains('\0'))
        return false;
    QStringDecoder utf8(QStringConverter::Utf8);
    *text = utf8.decode(bytes);
    // A single invalid UTF-8 sequence anywhere, such as a stray lead byte, sends the whole file to
    // windows-1256.
    if (!utf8.hasError()) {
        m_encoding = Encoding::Utf8;
        return true;
    }
    m_encoding = Encoding::Windows1256;
    *text = cp1256::decode(bytes);
    return true;
}

void IniFile::parse(const QString &text)
{
    // The line end is chosen once for the whole file: any CRLF makes every saved line end in CRLF,
    // else LF. Splitting on LF and chopping a trailing CR handles both styles. For example,
    // "a\r\nb\r\n" splits into "a\r", "b\r" and "", the empty last part is dropped, and the rows
    // become "a" and "b".
    if (text.contains(QLatin1String("\r\n")))
        m_eol = QStringLiteral("\r\n");
    QStringList rows = text.split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast(); // the line end of the last line
    for (QString row : std::as_const(rows)) {
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        Line line;
        line.text = row;
        const QString trimmed = row.trimmed();
        // Comments are checked on the trimmed text, so indented comments count too; blank lines
        // are Other as well.
        if (trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')) || trimmed.isEmpty()) {
            line.type = Line::Other;
        } else if (trimmed.startsWith(QLatin1Char('['))) {
            // A header without ']' takes the rest of the line as its name, and text after ']' is
            // ignored. For example, "[ Main ] x" gives close = 7, and mid(1, 6) trimmed gives
            // "Main".
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            line.type = Line::Section;
            line.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        } else if (const qsizetype eq = row.indexOf(QLatin1Char('=')); eq > 0) {
            line.type = Line::Entry;
            line.name = row.left(eq).trimmed();
            line.value = row.mid(eq + 1).trimmed();
            // Blanks before '=' pass the eq > 0 test but leave an empty key, so the line is kept
            // as Other.
            if (line.name.isEmpty())
                line.type = Line::Other;
        }
        m_lines << line;
    }
}

// Returns -1 for the empty name and -2 when no header matches. Callers treat -1 as a header
// position, so header + 1 is 0 and the search covers the lines before the first header. When a
// name repeats, the first matching header wins.
qsizetype IniFile::findSection(const QString &section) const
{
    const QString name = section.trimmed();
    if (name.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).type == Line::Section && sameName(m_lines.at(i).name, name))
            return i;
    return -2;
}

// Returns the index of the next header after `header`, or m_lines.size(); with header -1 this is
// the end of the headerless part.
qsizetype IniFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && m_lines.at(i).type != Line::Section)
        ++i;
    return i;
}

// Only a missing section (-2) stops the search; -1 goes on to scan the part before the first
// header. Within the section the first matching key wins, so a repeated key reads its first value.
qsizetype IniFile::findEntry(const QString &section, const QString &key) const
{
    const qsizetype header = findSection(section);
    if (header == -2)
        return -1;
    const QString name = key.trimmed();
    for (qsizetype i = header + 1, end = sectionEnd(header); i < end; ++i)
        if (m_lines.at(i).type == Line::Entry && sameName(m_lines.at(i).name, name))
            return i;
    return -1;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype i = findEntry(section, key);
    return i < 0 ? defaultValue : m_lines.at(i).value;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findEntry(section, key) >= 0;
}

IniFile::Status IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // Names that would not parse back as the same entry are turned away. A key with '=' would
    // split elsewhere; a leading '[', ';' or '#' would read as a header or a comment; ']' or a
    // line break would cut a header or a line. An empty section is allowed and means the part
    // before the first header.
    const QString name = key.trimmed();
    const QString sectionName = section.trimmed();
    auto unfit = [](const QString &s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char(']'));
    };
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.startsWith(QLatin1Char('['))
        || name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('#')) || unfit(name) || unfit(sectionName))
        return {Status::InvalidKey, QStringLiteral("invalid section or key")};

    QString clean = value;
    // CRLF is replaced before lone CR and LF so that it becomes a single blank: "a\r\nb" becomes
    // "a b". Trimming matches what parse() would read back.
    clean.replace(QLatin1String("\r\n"), QLatin1String(" "));
    clean.replace(QLatin1Char('\r'), QLatin1Char(' '));
    clean.replace(QLatin1Char('\n'), QLatin1Char(' '));
    clean = clean.trimmed();

    const qsizetype existing = findEntry(sectionName, name);
    if (existing >= 0) {
        Line &line = m_lines[existing];
        line.value = clean;
        // The rewritten line uses the stored key's spelling and drops the original spacing around
        // '='.
        line.text = line.name + QLatin1Char('=') + clean;
        return {};
    }
    Line entry;
    entry.type = Line::Entry;
    entry.name = name;
    entry.value = clean;
    entry.text = name + QLatin1Char('=') + clean;

    // For -2 the section is appended at the end of the file, after a blank line unless the last
    // line is already blank. The empty section gets -1 instead and goes to the insertion below,
    // which places the entry before the first header.
    qsizetype header = findSection(sectionName);
    if (header == -2) {
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
            m_lines << Line{};
        Line head;
        head.type = Line::Section;
        head.name = sectionName;
        head.text = QLatin1Char('[') + sectionName + QLatin1Char(']');
        m_lines << head;
        m_lines << entry;
        return {};
    }
    // After the section's last entry, before its trailing blank lines and comments.
    qsizetype at = header + 1;
    // `at` starts right after the header, so a section with no entries gets the new key as its
    // first line.
    for (qsizetype i = header + 1, end = sectionEnd(header); i < end; ++i)
        if (m_lines.at(i).type == Line::Entry)
            at = i + 1;
    m_lines.insert(at, entry);
    return {};
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    // Only the first matching entry is removed; a repeated key leaves its later copy, which
    // value() then finds.
    const qsizetype i = findEntry(section, key);
    if (i >= 0)
        m_lines.removeAt(i);
}

QStringList IniFile::sections() const
{
    QStringList names;
    // Each name keeps the spelling of its first header; a later header differing only in case is
    // not listed again.
    for (const Line &line : m_lines)
        if (line.type == Line::Section) {
            bool seen = false;
            for (const QString &n : std::as_const(names))
                seen = seen || sameName(n, line.name);
            if (!seen)
                names << line.name;
        }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    // Lists the keys under the first matching header only, and a repeated key is listed as often
    // as it occurs.
    const qsizetype header = findSection(section);
    if (header == -2)
        return names;
    for (qsizetype i = header + 1, end = sectionEnd(header); i < end; ++i)
        if (m_lines.at(i).type == Line::Entry)
            names << m_lines.at(i).name;
    return names;
}

IniFile::Status IniFile::save() const
{
    // A file whose text did not decode is refused, so lines that never loaded cannot replace it.
    if (m_status.code == Status::NotText)
        return {Status::WriteFailed, QStringLiteral("%1 is not rewritten: its text could not be read")
                                         .arg(QDir::toNativeSeparators(m_path))};
    QString text;
    // Every line, the last one included, ends with m_eol, so a file read without a final line end
    // gains one.
    for (const Line &line : m_lines)
        text += line.text + m_eol;
    QByteArray bytes;
    switch (m_encoding) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        // WriteBom writes the mark back. A UTF-16 file always has one, since decode only selects
        // UTF-16 from a mark.
        QStringEncoder encoder(m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::WriteBom);
        bytes = encoder.encode(text);
        break;
    }
    case Encoding::Windows1256:
        // Back in its code page when every character fits, else UTF-8.
        if (const auto ansi = cp1256::encode(text)) {
            bytes = *ansi;
            break;
        }
        // This UTF-8 fallback is written without a mark; a later read accepts it as valid UTF-8.
        bytes = text.toUtf8();
        break;
    case Encoding::Utf8:
        bytes = text.toUtf8();
        // The mark is restored only when the file had one; the three bytes are the UTF-8 form of
        // U+FEFF.
        if (m_bom)
            bytes.prepend("\xEF\xBB\xBF");
        break;
    }

    // QSaveFile writes to a temporary file and commit() renames it over the target; cancelWriting
    // discards the temporary after a short write.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return {Status::WriteFailed, file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {Status::WriteFailed, error};
    }
    if (!file.commit())
        return {Status::WriteFailed, file.errorString()};
    return {};
}

QString IniFile::readString(const QString &path, const QString &section, const QString &key, const QString &defaultValue)
{
    // The whole file is parsed for a single value; on a failed read, status() is never consulted
    // and there are no lines, so the default comes back.
    return IniFile(path).value(section, key, defaultValue);
}

IniFile::Status IniFile::writeString(const QString &path, const QString &section, const QString &key, const QString &value)
{
    IniFile ini(path);
    // Stops before any change when the read failed or the text did not decode, so the existing
    // file is not replaced.
    if (!ini.status().ok())
        return ini.status();
    const Status set = ini.setValue(section, key, value);
    if (!set.ok())
        return set;
    return ini.save();
}

} // namespace qui
