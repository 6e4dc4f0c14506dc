#pragma once

#include <QString>

// The signed-in user's eight-character code, kept between runs in the data
// folder in a file that only its owner may read or write (0600).
class UserCodeStore
{
public:
    enum class Status { Ok, Missing, Unreadable, Malformed };

    // Eight characters of "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ".
    static bool isValidCode(const QString &code);
    // What the user typed, as a code: blanks removed, letters upper-cased.
    static QString normalise(const QString &typed);

    // The file in `folder`.
    static QString filePath(const QString &folder);
    // The stored code; empty with a status other than Ok when there is none
    // or it cannot be used. A file that others may read is made private.
    static QString load(const QString &folder, Status *status = nullptr);
    // Writes the code (replacing the file whole). False with `error` set on failure.
    static bool save(const QString &folder, const QString &code, QString *error = nullptr);
    static void remove(const QString &folder);

    static constexpr int CodeLength = 8;
    static QString alphabet() { return QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"); }
};
