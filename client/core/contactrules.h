#pragma once

#include <QString>

// The rules that the account and support windows apply to contact details
// before anything is sent.
namespace ContactRules {

// A mobile number: exactly 11 ASCII digits beginning "09". Blanks, signs,
// exponents, separators and non-Latin digits are refused.
bool isMobileNumber(const QString &text);

// An e-mail address as the windows accept it: it holds "." and "@" and does
// not hold "www.".
bool isEmailAddress(const QString &text);

// Persian yeh and keheh replaced by their Arabic forms ("ی" to "ي", "ک" to "ك"),
// as names and messages are stored and matched.
QString arabicLetters(QString text);

} // namespace ContactRules
