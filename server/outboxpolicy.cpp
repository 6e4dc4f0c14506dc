/*
 * Decides whether a signed-in user's SMS or e-mail may be queued, and checks the shape of mobile
 * numbers and e-mail addresses. Each refuse function returns a null QString to allow and a reason
 * to refuse, so callers test isNull(). Recipient lists are split by splitAddresses, and each
 * address is then compared without regard to letter case.
 */
#include "server/outboxpolicy.h"

#include <QRegularExpression>

namespace OutboxPolicy {

bool isMobileNumber(const QString &text)
{
    // anchoredPattern makes the whole text match, so a trailing blank or a twelfth digit fails;
    // the static regex is compiled only once.
    static const QRegularExpression mobile(QRegularExpression::anchoredPattern(QStringLiteral("09[0-9]{9}")));
    return mobile.match(text).hasMatch();
}

bool isEmailAddress(const QString &text)
{
    static const QRegularExpression address(QRegularExpression::anchoredPattern(
        QStringLiteral("[^@\\s\\x00-\\x1f\\x7f,;<>\"]+@[^@\\s\\x00-\\x1f\\x7f,;<>\"]+")));
    return address.match(text).hasMatch();
}

QStringList splitAddresses(const QString &list)
{
    static const QRegularExpression sep(QStringLiteral("[,;\\s]+"));
    return list.split(sep, Qt::SkipEmptyParts);
}

QString refuseEmail(const QString &to, const QString &cc, const QString &bcc, const QStringList &support,
                    const QString &provenAddress)
{
    const QStringList all = splitAddresses(to) + splitAddresses(cc) + splitAddresses(bcc);
    if (all.isEmpty())
        return QStringLiteral("the e-mail has no recipient");
    const QString own = provenAddress.trimmed();
    for (const QString &a : all) {
        // An empty proven address never matches, so a user without one may reach only the support
        // recipients; each support entry is trimmed before the compare.
        bool allowed = !own.isEmpty() && a.compare(own, Qt::CaseInsensitive) == 0;
        for (const QString &s : support)
            allowed = allowed || a.compare(s.trimmed(), Qt::CaseInsensitive) == 0;
        if (!allowed)
            return QStringLiteral("e-mail goes only to the support address or your own proven address");
    }
    return QString();
}

QString refuseSubject(const QString &subject)
{
    if (subject.contains(QLatin1Char('\r')) || subject.contains(QLatin1Char('\n')))
        return QStringLiteral("the e-mail subject must be one line (no CR or LF)");
    return QString();
}

QString refuseSms(const QString &templateName, const QString &mobile, const QString &provenMobile)
{
    if (!isMobileNumber(mobile))
        return QStringLiteral("an SMS goes to one mobile number of 11 digits beginning 09");
    // The verification template may go to any well-formed number; only the simple template is tied
    // to the proven number, and any other name is refused.
    if (templateName == verifyTemplate())
        return QString();
    if (templateName != simpleTemplate())
        return QStringLiteral("unknown SMS template");
    if (provenMobile.trimmed().isEmpty() || mobile != provenMobile.trimmed())
        return QStringLiteral("this SMS goes only to your own proven mobile number");
    return QString();
}

} // namespace OutboxPolicy
