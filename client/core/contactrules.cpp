/*
 * Checks a mobile number and an e-mail address by simple text rules, and turns Persian yeh and
 * keheh into their Arabic forms.
 */
#include "client/core/contactrules.h"

namespace ContactRules {

bool isMobileNumber(const QString &text)
{
    // The length and prefix test comes first, so for example a "+98" form fails before any digit
    // is looked at.
    if (text.size() != 11 || !text.startsWith(QLatin1String("09")))
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isEmailAddress(const QString &text)
{
    return text.contains(QLatin1Char('.')) && text.contains(QLatin1Char('@')) && !text.contains(QLatin1String("www."));
}

QString arabicLetters(QString text)
{
    text.replace(QChar(0x06CC), QChar(0x064A));
    text.replace(QChar(0x06A9), QChar(0x0643));
    return text;
}

} // namespace ContactRules
