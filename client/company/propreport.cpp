/*
 * Joins the latest monthly and interim report dates into one line, leaving out any part whose date
 * is empty; when both are empty the result is empty.
 */
#include "client/company/propreport.h"

QString reportDatesLine(const QString &mah_rep, const QString &fasl_rep)
{
    const QString a = mah_rep.isEmpty() ? QString() : QStringLiteral("آخرین گزارش عملکرد ماهانه: ") + mah_rep;
    const QString b =
        fasl_rep.isEmpty() ? QString() : QStringLiteral("آخرین اطلاعات و صورتهای مالی میاندوره ای: ") + fasl_rep;
    if (!a.isEmpty() && !b.isEmpty())
        return a + QStringLiteral("  |  ") + b;
    return a.isEmpty() ? b : a;
}
