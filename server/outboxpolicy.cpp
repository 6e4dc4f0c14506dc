#include "server/outboxpolicy.h"

#include <QRegularExpression>

namespace OutboxPolicy {

bool isMobileNumber(const QString &text)
{
    static const QRegularExpression mobile(QStringLiteral("^09[0-9]{9}$"));
    return mobile.match(text).hasMatch();
}

QStringList splitAddresses(const QString &list)
{
    static const QRegularExpression sep(QStringLiteral("[,;\\s]+"));
    return list.split(sep, Qt::SkipEmptyParts);
}

QString refuseEmail(const QString &to, const QString &cc, const QString &bcc, const QStringList &support,
                    const QString &ownAddress)
{
    const QStringList all = splitAddresses(to) + splitAddresses(cc) + splitAddresses(bcc);
    if (all.isEmpty())
        return QStringLiteral("the e-mail has no recipient");
    for (const QString &a : all) {
        bool allowed = !ownAddress.trimmed().isEmpty() && a.compare(ownAddress.trimmed(), Qt::CaseInsensitive) == 0;
        for (const QString &s : support)
            allowed = allowed || a.compare(s.trimmed(), Qt::CaseInsensitive) == 0;
        if (!allowed)
            return QStringLiteral("e-mail goes only to the support address or your own address");
    }
    return QString();
}

QString refuseSms(const QString &templateName, const QString &mobile, const QString &ownMobile)
{
    if (!isMobileNumber(mobile))
        return QStringLiteral("an SMS goes to one mobile number of 11 digits beginning 09");
    if (templateName == verifyTemplate())
        return QString();
    if (templateName != simpleTemplate())
        return QStringLiteral("unknown SMS template");
    if (mobile != ownMobile.trimmed())
        return QStringLiteral("this SMS goes only to your own mobile number");
    return QString();
}

} // namespace OutboxPolicy
