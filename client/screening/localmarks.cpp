/*
 * Computes the local path's screening marks from values read through a RowReader: "*" when a
 * criterion is met, the empty text otherwise. computeMarks reads three flag columns, counts the
 * four CANSLIM quarter percentages against the threshold and maps the tadil code to text.
 * isServiceCompany and priceGrowthMark decide the price-growth mark from sales rows that arrive
 * newest month first.
 */
#include "client/screening/localmarks.h"

namespace tessavar::local {

namespace {

QString text(const RowReader &row, QStringView name)
{
    // A null value reads as the empty text, so the criterion it feeds counts as unmet.
    const QVariant v = row(name);
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QString mark()
{
    return QStringLiteral("*");
}

QString tadilText(const QString &code)
{
    // Codes are compared after trimming, so " -1 " gives the same text as "-1".
    const QString c = code.trimmed();
    if (c == QLatin1String("1"))
        return mark();
    if (c == QLatin1String("0"))
        return QStringLiteral("فاقد قدرت تعدیل");
    if (c == QLatin1String("-1"))
        return QStringLiteral("غیر تولیدی");
    if (c == QLatin1String("-2"))
        return QStringLiteral("ماه اول مالی نامعلوم");
    if (c == QLatin1String("-3"))
        return QStringLiteral("عدم وجود آخرین سه ماهه");
    if (c == QLatin1String("-4"))
        return QStringLiteral("عدم وجود ماه مشابه سال قبل");
    if (c == QLatin1String("-5"))
        return QStringLiteral("عدم وجود حتی یک ماه");
    return QString();
}

Marks computeMarks(const RowReader &row, int canslimThreshold)
{
    Marks m;
    // Only a trimmed "1" sets the mark; any other value, or a null one, leaves it empty.
    const auto flag = [&](QStringView name) { return text(row, name).trimmed() == QLatin1String("1") ? mark() : QString(); };
    m.TTM_tick_calc = flag(u"ttm_tick");
    m.TTM_plus_calc = flag(u"ttm_plus");
    m.Canslim_plus_calc = flag(u"canslim_plus");
    // Three of the four quarters at the threshold, whatever the span; a
    // percentage that is not a number leaves the mark empty.
    int met = 0;
    bool allPresent = true;
    bool numbers = true;
    // A blank or non-numeric quarter stops the loop and no mark is set. For example, 25, 25, 25
    // and a blank fourth quarter with threshold 20 reach met = 3, but allPresent is false, so the
    // mark stays empty.
    for (const char16_t *name : {u"canslim_percent1", u"canslim_percent2", u"canslim_percent3", u"canslim_percent4"}) {
        const QString p = text(row, name);
        if (p.trimmed().isEmpty()) {
            allPresent = false;
            break;
        }
        const std::optional<double> v = numberOf(p);
        if (!v) {
            numbers = false;
            break;
        }
        if (*v >= canslimThreshold)
            ++met;
    }
    if (allPresent && numbers && met >= 3)
        m.Canslim_tick_calc = mark();
    m.tadil_tick_calc = tadilText(text(row, u"tadil_tick"));
    return m;
}

bool isServiceCompany(const RowReader &row)
{
    const QVariant type = row(u"namad_type");
    // A non-null namad_type decides on its own, even when type_khadamati is "1".
    if (!type.isNull())
        return type.toString() == QStringLiteral("خدماتي");
    return text(row, u"type_khadamati").trimmed() == QLatin1String("1");
}

QString priceGrowthMark(const QList<SalesRow> &rows, bool service, bool onePrd, double multiPrdPercent)
{
    if (rows.isEmpty())
        return QString();
    const auto grew = [](const SalesRow &r) { return r.priceGrowth && *r.priceGrowth > 0; };
    if (service || onePrd)
        return grew(rows.first()) ? mark() : QString();
    const QString year = rows.first().year;
    const QString month = rows.first().month;
    double sum = 0;
    bool allGrew = true;
    for (const SalesRow &r : rows) {
        // Rows are sorted newest first, so the first row of another month ends the latest month.
        if (r.year != year || r.month != month)
            break;
        // A row with a null share adds nothing, and its growth is not checked.
        if (!r.share)
            continue;
        sum += *r.share;
        allGrew = allGrew && grew(r);
        // The sum must go strictly above the limit. For example, with shares 20 and 15 and a limit
        // of 30, the sum reaches 35 on the second row, and the mark is set only if both rows grew.
        // A month whose shares never pass the limit gives the empty text.
        if (sum > multiPrdPercent)
            return allGrew ? mark() : QString();
    }
    return QString();
}

} // namespace tessavar::local
