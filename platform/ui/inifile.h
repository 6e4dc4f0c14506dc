#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qui {

// An INI file as the platform's profile functions read and write it: sections
// and keys match regardless of letter case, values are raw text (no quoting or
// escapes; "namads=AB;CD;" is the value "AB;CD;"), and only lines that start
// with ';' or '#' are comments. The file name itself is matched regardless of
// case in its folder. A file with a byte-order mark is read in UTF-16 or
// UTF-8 as the mark says; without one it is UTF-8 when its bytes are valid
// UTF-8, and otherwise the Arabic-script ANSI code page (windows-1256) that
// the platform's INI functions write. A save writes the file back in the
// encoding it came in (with its mark and its line ends) when every character
// fits, else in UTF-8; a new file is UTF-8. A file whose text did not decode
// (a broken mark, NUL bytes) is never rewritten. A save writes beside the file
// and renames, so a failed save leaves the old file whole. Comments, blank
// lines and unknown lines survive a rewrite.
class IniFile
{
public:
    struct Status
    {
        enum Code { Ok, ReadFailed, NotText, WriteFailed, InvalidKey };
        Code code = Ok;
        QString message;
        bool ok() const { return code == Ok; }
    };

    // Reads the file when it exists; a missing file is an empty one.
    explicit IniFile(const QString &path);
    // The existing file at `path` (found as above) with `bytes` as its
    // content, which the caller read from it: what the constructor above
    // gives, without reading the file again.
    IniFile(const QString &path, const QByteArray &bytes);

    // The path used: the existing file whose name matches regardless of case,
    // else the path as given.
    QString path() const;
    bool exists() const;
    // Result of the last read.
    Status status() const;

    enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1256 };
    // The encoding the file was read in; UTF-8 for a new file.
    Encoding encoding() const { return m_encoding; }

    Status reload();
    Status save() const;

    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    bool contains(const QString &section, const QString &key) const;
    // Sets a value in memory; save() writes it. Line breaks in the value become
    // blanks. An empty key or one with '=', '[' or a line break is refused.
    Status setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);

    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // One read or one write of one value, like the platform's profile calls.
    static QString readString(const QString &path, const QString &section, const QString &key,
                              const QString &defaultValue = {});
    static Status writeString(const QString &path, const QString &section, const QString &key, const QString &value);

    // `fileName` in `folder`, matched regardless of letter case; the plain
    // join when no such file exists.
    static QString findFile(const QString &folder, const QString &fileName);

private:
    struct Line
    {
        enum Type { Other, Section, Entry };
        Type type = Other;
        QString text;  // the line as read or written
        QString name;  // section name or key, trimmed
        QString value; // entry value, trimmed
    };

    // Index of the section's header line, -1 when absent; the empty name is
    // the part before the first header.
    qsizetype findSection(const QString &section) const;
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findEntry(const QString &section, const QString &key) const;
    void parse(const QString &text);
    // Decodes and parses the file's bytes; sets the status.
    void load(const QByteArray &bytes);

    QString m_path;
    QList<Line> m_lines;
    // Sets m_encoding and m_bom from the bytes; false when they are not text.
    bool decode(const QByteArray &bytes, QString *text);

    QString m_eol = QStringLiteral("\n");
    Encoding m_encoding = Encoding::Utf8;
    bool m_bom = false;
    bool m_exists = false;
    Status m_status;
};

} // namespace qui
