#pragma once

#include <QString>
#include <QStringList>

// Who send_SMS and send_email may reach: the verification template goes to one
// mobile number per request; every other text only to the signed-in user's own
// number; e-mail only to the support recipients or the user's own address.
namespace OutboxPolicy {

inline QString verifyTemplate() { return QStringLiteral("verify_tel"); }
inline QString simpleTemplate() { return QStringLiteral("simple"); }

// Exactly one mobile number: 11 digits beginning "09".
bool isMobileNumber(const QString &text);

// The addresses of a recipient list (separated by commas, semicolons or blanks).
QStringList splitAddresses(const QString &list);

// Null when every address of `to`, `cc` and `bcc` (at least one in all) is a support
// recipient or `ownAddress` (letter case aside); else the reason for refusing.
QString refuseEmail(const QString &to, const QString &cc, const QString &bcc, const QStringList &support,
                    const QString &ownAddress);

// Null when an SMS with `templateName` may go to `mobile` for a user whose number
// on record is `ownMobile`; else the reason for refusing.
QString refuseSms(const QString &templateName, const QString &mobile, const QString &ownMobile);

} // namespace OutboxPolicy
