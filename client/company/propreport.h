#pragma once

#include <QString>

// The hub's report-dates line: the date of the last monthly report and of the
// last interim statements, joined by "  |  " when both are known.
QString reportDatesLine(const QString &mah_rep, const QString &fasl_rep);
