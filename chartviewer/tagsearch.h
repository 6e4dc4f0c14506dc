#pragma once

#include <QString>

// Cuts a value out of an HTML text after a marker: the text from the first
// occurrence of `marker` on (the whole text when the marker is missing), then
// what lies between the first ">" and the next "<", untrimmed; when that is
// empty or blanks only, what lies between the following ">" and the next "<".
// A missing ">" or "<" gives an empty value.
QString tagValue(const QString &html, const QString &marker);
