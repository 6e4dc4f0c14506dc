#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qui {

// An INI file as the platform's profile functions read and write it: sections
// and keys match regardless of letter case, values are raw text (no quoting or
// escapes; "namads=AB;CD;" is the value "AB;CD;"), and only lines that start
// with ';' or '#' are comments. The file name itself is matched regardless of
// case in its folder. Files are read as UTF-8 (a byte-order mark, also of
// UTF-16, is honoured) and written as UTF-8 with their own line ends kept;
// a save writes beside the file and renames, so a failed save leaves the old
// file whole. Comments, blank lines and unknown lines survive a rewrite.
class IniFile
{
public:
    struct Status
    {
        enum Code { Ok, ReadFailed, WriteFailed, InvalidKey };
        Code code = Ok;
        QString message;
        bool ok() const { return code == Ok; }
    };

    // Reads the file when it exists; a missing file is an empty one.
    explicit IniFile(const QString &path);

    // The path used: the existing file whose name matches regardless of case,
    // else the path as given.
    QString path() const;
    bool exists() const;
    // Result of the last read.
    Status status() const;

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

    QString m_path;
    QList<Line> m_lines;
    QString m_eol = QStringLiteral("\n");
    bool m_bom = false;
    bool m_exists = false;
    Status m_status;
};

} // namespace qui
