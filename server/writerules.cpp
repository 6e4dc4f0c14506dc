/*
 * Applies per-field rules to the name/value pairs of a user's write statement. value and setValue
 * find pairs by name in any letter case. The three checks build on them and give a null string to
 * allow the write, or a reason to refuse it. The chat check requires the staff's code and name as
 * the receiver and rejects the staff's name as the sender. The contacts check hands the shape of
 * tel and email to OutboxPolicy. storedFlag lowers a requested "verified" flag to what may be
 * kept.
 */
#include "server/writerules.h"

#include "server/outboxpolicy.h"

namespace WriteRules {

// Only the first matching pair counts, and later duplicates are ignored; an absent name gives a
// null string, which never equals a non-empty expected value.
QString value(const QList<Pair> &pairs, const QString &name)
{
    for (const Pair &p : pairs) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    }
    return QString();
}

// Rewrites every match, not just the first, so duplicates cannot keep an old value; when no pair
// matches, nothing is added.
void setValue(QList<Pair> &pairs, const QString &name, const QString &v)
{
    for (Pair &p : pairs) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            p.second = v;
    }
}

QString refuseChatInsert(const QList<Pair> &pairs)
{
    // Compared exactly and case-sensitively; a statement without order_id2 yields a null string
    // and is refused here.
    if (value(pairs, QStringLiteral("order_id2")) != staffCode())
        return QStringLiteral("a chat message goes to the staff: order_id2 must be \"%1\"").arg(staffCode());
    if (value(pairs, QStringLiteral("to_name")) != staffName())
        return QStringLiteral("a chat message goes to the staff: to_name must be \"%1\"").arg(staffName());
    // Trimming and ignoring case rejects the staff name padded with blanks or written in other
    // letter case, not just an exact copy.
    if (value(pairs, QStringLiteral("from_name")).trimmed().compare(staffName(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("a chat message of a user cannot have from_name \"%1\"").arg(staffName());
    return QString();
}

QString refuseContacts(const QList<Pair> &pairs)
{
    if (!OutboxPolicy::isMobileNumber(value(pairs, QStringLiteral("tel"))))
        return QStringLiteral("tel must be a mobile number of 11 digits beginning 09");
    // Tests whether the name is present, not whether its value is empty, so an email pair with an
    // empty value still goes through isEmailAddress; only a statement with no email pair skips the
    // check.
    bool hasEmail = false;
    for (const Pair &p : pairs)
        hasEmail = hasEmail || p.first.compare(QLatin1String("email"), Qt::CaseInsensitive) == 0;
    if (hasEmail && !OutboxPolicy::isEmailAddress(value(pairs, QStringLiteral("email"))))
        return QStringLiteral("email must be one e-mail address, without blanks, line breaks, commas or semicolons");
    return QString();
}

QString storedFlag(const QString &requested, bool proven)
{
    // && binds tighter than ?:, so the test is (requested == "1" && proven): "1" with an unproven
    // contact stores "0", and any text other than "1" stores "0".
    return requested == QLatin1String("1") && proven ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace WriteRules
