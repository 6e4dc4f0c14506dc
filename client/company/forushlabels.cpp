/*
 * Turns a first fiscal month, a year, a company-type text and a measure index into the labels,
 * colours, field names and titles that the sales dialog uses. Month labels rotate a fixed list of
 * twelve names so that the list starts at the first fiscal month, and fall back to plain numbers
 * when that month is unknown.
 */
#include "client/company/forushlabels.h"

#include "platform/ui/charts/colors.h"

namespace forush {

namespace {

const QStringList &monthNames()
{
    static const QStringList names = {
        QStringLiteral("فروردین"), QStringLiteral("اردیبهشت"), QStringLiteral("خرداد"), QStringLiteral("تیر"),
        QStringLiteral("مرداد"),   QStringLiteral("شهریور"),   QStringLiteral("مهر"),   QStringLiteral("آبان"),
        QStringLiteral("آذر"),     QStringLiteral("دی"),       QStringLiteral("بهمن"),  QStringLiteral("اسفند")};
    return names;
}

bool knownMonth(int firstMonth)
{
    return firstMonth >= 1 && firstMonth <= 12;
}

// The name of fiscal month p (from 1; 13 is the next year's first).
QString fiscalMonth(int firstMonth, int p)
{
    if (!knownMonth(firstMonth))
        return QString::number((p - 1) % 12 + 1);
    // Example: first month 10 and p = 1 give index (10 + 1 - 2) % 12 = 9, and p = 13 wraps to the
    // same index. With an unknown month, p = 13 gives 1.
    return monthNames().at((firstMonth + p - 2) % 12);
}

} // namespace

QStringList monthLabels(int firstMonth)
{
    QStringList labels;
    // Thirteen labels, one per chart point, the 13th included.
    for (int p = 1; p <= 13; ++p)
        labels << fiscalMonth(firstMonth, p);
    return labels;
}

QString quarterFoot(int firstMonth)
{
    // Each quarter lists its three fiscal months; quarters one and two share a line, and three and
    // four take the next.
    auto quarter = [&](const QString &title, int first) {
        return title + fiscalMonth(firstMonth, first) + QStringLiteral("،") + fiscalMonth(firstMonth, first + 1)
               + QStringLiteral("،") + fiscalMonth(firstMonth, first + 2);
    };
    const QString gap(10, QLatin1Char(' '));
    return quarter(QStringLiteral("سه ماهه اول: "), 1) + gap + quarter(QStringLiteral("سه ماهه دوم: "), 4)
           + QLatin1Char('\n') + quarter(QStringLiteral("سه ماهه سوم: "), 7) + gap
           + quarter(QStringLiteral("سه ماهه چهارم: "), 10);
}

QColor yearColor(int n)
{
    static const quint32 colours[] = {0x8B0000, 0x0000FF, 0x228B22, 0x82004B, 0xFF00FF,
                                      0xA9A9A9, 0x008080, 0x808000, 0x00A5FF, 0x800080};
    constexpr int count = int(std::size(colours));
    // The double modulo keeps any n in range: n = 11 reuses the first entry and n = 0 takes the
    // last.
    return qchart::fromBgr(colours[((n - 1) % count + count) % count]);
}

CompanyType companyType(const QString &namadType)
{
    // Two spellings of each type are accepted; any other text is Other.
    if (namadType == QStringLiteral("توليدي") || namadType == QStringLiteral("تولیدی"))
        return CompanyType::Producing;
    if (namadType == QStringLiteral("خدماتي") || namadType == QStringLiteral("خدماتی"))
        return CompanyType::Service;
    return CompanyType::Other;
}

QString yearTitle(int year)
{
    return QStringLiteral("سال مالی: ") + QString::number(year);
}

QString productField(int measure, bool cumulative)
{
    static const char *const monthly[] = {"mablagh_mah", "nerkh_mah", "tolid_mah", "forush_mah"};
    static const char *const whole[] = {"mablagh_kol", "nerkh_kol", "tolid_kol", "forush_kol"};
    // A measure outside 0..3 falls back to 0.
    const int m = measure >= 0 && measure <= 3 ? measure : 0;
    return QLatin1String(cumulative ? whole[m] : monthly[m]);
}

QString productTitle(const QString &measureText, bool cumulative, const QString &product, CompanyType type)
{
    QString view;
    if (cumulative)
        view = QStringLiteral(" کل ");
    else
        view = type == CompanyType::Service ? QStringLiteral(" ماهانه ") : QStringLiteral(" ماهانه  ");
    // The line break puts the product name, in guillemets, on a second title line.
    return measureText + QLatin1Char('-') + view + QStringLiteral("\r\n") + QStringLiteral("«") + product
           + QStringLiteral("»");
}

QString productAxisTitle(int measure, const QString &unit)
{
    // Index 0 and out-of-range measures get the amount title; production and sales add the unit
    // read from the data.
    switch (measure) {
    case 1:
        return QStringLiteral("نرخ فروش - ریال");
    case 2:
        return QStringLiteral("میزان تولید - ") + unit;
    case 3:
        return QStringLiteral("میزان فروش - ") + unit;
    default:
        return QStringLiteral("مبلغ فروش - میلیون ریال");
    }
}

} // namespace forush
