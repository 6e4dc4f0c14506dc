#pragma once

#include <QString>
#include <QStringList>

// Who send_SMS and send_email may reach, and the shape of the contacts the
// server accepts: the verification template goes to one mobile number per
// request; every other text only to the signed-in user's proven number; e-mail
// only to the support recipients or the user's proven address.
namespace OutboxPolicy {

inline QString verifyTemplate() { return QStringLiteral("verify_tel"); }
inline QString simpleTemplate() { return QStringLiteral("simple"); }

// Exactly one mobile number: 11 ASCII digits beginning "09", nothing else.
bool isMobileNumber(const QString &text);
// Exactly one e-mail address: one "@" with text on both sides, and no blank,
// line break, control character or list separator (",;<>\"").
bool isEmailAddress(const QString &text);

// The addresses of a recipient list (separated by commas, semicolons or blanks).
QStringList splitAddresses(const QString &list);

// Null when every address of `to`, `cc` and `bcc` (at least one in all) is a support
// recipient or `provenAddress` (letter case aside); else the reason for refusing.
// `provenAddress` is empty when the user has no proven address.
QString refuseEmail(const QString &to, const QString &cc, const QString &bcc, const QStringList &support,
                    const QString &provenAddress);
// Null for a subject of one line; else the reason for refusing.
QString refuseSubject(const QString &subject);

// Null when an SMS with `templateName` may go to `mobile` for a user whose proven
// number is `provenMobile` (empty when none); else the reason for refusing.
QString refuseSms(const QString &templateName, const QString &mobile, const QString &provenMobile);

} // namespace OutboxPolicy
