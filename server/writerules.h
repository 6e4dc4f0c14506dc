#pragma once

#include <QList>
#include <QPair>
#include <QString>

// What a user may write through the catalog's own-record statements, beyond the
// owner check: the values a chat insert must carry, the shape of the contacts an
// account update stores, and which "verified" flags it may keep.
namespace WriteRules {

using Pair = QPair<QString, QString>;

// The sender and receiver fields of a support-chat row written by a user.
inline QString staffName() { return QStringLiteral("Quarvel"); }
inline QString staffCode() { return QStringLiteral("00000000"); }

// Null when a user's chat insert goes to the staff: `order_id2` "00000000",
// `to_name` "Quarvel" and a `from_name` that is not the staff's (letter case
// and blanks at the ends aside, as the database compares); else the reason.
QString refuseChatInsert(const QList<Pair> &pairs);

// Null when the `tel` of an account update is a mobile number and its `email`
// (when the statement has one) a single address; else the reason.
QString refuseContacts(const QList<Pair> &pairs);

// The flag to store for a requested "verified" value: "1" only when "1" was asked
// for and the contact is proven, "0" otherwise.
QString storedFlag(const QString &requested, bool proven);

// The value of the first pair named `name` (any letter case), or a null string.
QString value(const QList<Pair> &pairs, const QString &name);
// Sets the value of every pair named `name` (any letter case).
void setValue(QList<Pair> &pairs, const QString &name, const QString &value);

} // namespace WriteRules
