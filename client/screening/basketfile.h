#pragma once

#include "platform/ui/inifile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The watch list on disk: "Basket.ini" in the data folder, section "myBasket",
// key "namads", every symbol in list order followed by ";" ("A;B;C;"). File
// names are found regardless of letter case.
namespace Basket {

inline const QString IniFileName = QStringLiteral("Basket.ini");
inline const QString QvlFileName = QStringLiteral("Basket.qvl");
inline const QString IniSection = QStringLiteral("myBasket");
inline const QString IniKey = QStringLiteral("namads");

// The existing file of that name in `folder` (any letter case), else the plain join.
QString iniPath(const QString &folder);
QString qvlPath(const QString &folder);

// "A;B;;C;" -> A, B, C: the non-empty pieces between ";" in order.
QStringList splitNamads(const QString &value);
// A, B, C -> "A;B;C;"; no symbols -> "".
QString joinNamads(const QStringList &symbols);

struct FileResult
{
    bool ok = true;
    QString message;
};

// "Basket.ini" as read once, for a read and a write of the list after it
// (the start-up restore): its bytes and its entries. A file that could not
// be read fails status() and is never written from.
class IniSnapshot
{
public:
    explicit IniSnapshot(const QString &folder);

    FileResult status() const { return m_status; }
    bool exists() const { return m_exists; }
    // The symbols of the list; none for a missing file or key.
    QStringList symbols() const;

private:
    friend FileResult writeIni(const IniSnapshot &snapshot, const QStringList &symbols);

    QString m_path;
    bool m_exists = false;
    QByteArray m_bytes;
    std::optional<qui::IniFile> m_ini;
    FileResult m_status;
};

// Reads the symbols of "Basket.ini"; a missing file or key gives none.
// `exists` tells whether the file is there; a file that cannot be read fails.
FileResult readIni(const QString &folder, QStringList *symbols, bool *exists = nullptr);

// Writes the symbols, keeping the rest of the file. The new text goes to
// "Basket.ini.new" beside the old file, is read back from disk and compared,
// and only then renamed over the old file; a crash or a full disk leaves the
// old list whole, and a new file that reads back different is a failure.
FileResult writeIni(const QString &folder, const QStringList &symbols);
// The same from the file as `snapshot` read it, without reading it again.
FileResult writeIni(const IniSnapshot &snapshot, const QStringList &symbols);

} // namespace Basket
