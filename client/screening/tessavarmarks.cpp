#include "client/screening/tessavarmarks.h"

#include <QMetaType>

#include <charconv>
#include <cmath>

namespace tessavar {

namespace {

// The text of a value the way the flag tests read it: null reads as "".
QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

bool isOne(const ColumnReader &row, Column column)
{
    return textOf(row(column)) == QLatin1String("1");
}

// Neither null nor the empty text.
bool hasText(const QVariant &value)
{
    return !textOf(value).isEmpty();
}

// Quarter n passes when its percentage is present and at least the threshold
// and its growth value is at least 0. A value that cannot be compared as a
// number (the percentage present but not a number, or the growth value missing
// or not a number) makes the whole quarter test fail to run.
struct QuarterTest
{
    bool comparable = true;
    bool passes = false;
};

// The columns of quarter n's values (n from 1 to 4).
Column percentColumn(int n)
{
    return Column(int(Column::CanslimPercent1) + n - 1);
}

Column growthColumn(int n)
{
    return Column(int(Column::Canslim1) + n - 1);
}

QuarterTest testQuarter(const ColumnReader &row, int n, int threshold)
{
    QuarterTest t;
    const QVariant percent = row(percentColumn(n));
    if (!hasText(percent))
        return t; // an absent percentage fails the quarter without comparing anything
    const std::optional<double> p = numberOf(percent);
    if (!p) {
        t.comparable = false;
        return t;
    }
    if (*p < threshold)
        return t;
    const std::optional<double> growth = numberOf(row(growthColumn(n)));
    if (!growth) {
        t.comparable = false;
        return t;
    }
    t.passes = *growth >= 0;
    return t;
}

// The numeric shadow of a "%" column: the number, or 0 for "-", "_" and
// anything that is not a number.
double shadowOf(const QString &text)
{
    if (text == QLatin1String("-") || text == QLatin1String("_"))
        return 0;
    return numberOf(text).value_or(0);
}

// The usual form of the values, "-12.5", read without the general parser,
// which gives the same double for it (both round correctly); any other form
// (a sign "+", an exponent, no digit before or after the point) is left to it.
std::optional<double> plainDecimal(QStringView text)
{
    char buf[40];
    const qsizetype n = text.size();
    if (n > qsizetype(sizeof(buf)))
        return std::nullopt;
    qsizetype i = 0;
    bool point = false;
    bool digitBefore = false;
    bool digitAfter = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            (point ? digitAfter : digitBefore) = true;
        } else if (c == u'-' && i == 0) {
        } else if (c == u'.' && !point && digitBefore) {
            point = true;
        } else {
            return std::nullopt;
        }
        buf[i] = char(c);
    }
    if (!digitBefore || (point && !digitAfter))
        return std::nullopt;
    double d = 0;
    const auto r = std::from_chars(buf, buf + n, d);
    if (r.ec != std::errc() || r.ptr != buf + n || !std::isfinite(d))
        return std::nullopt;
    return d;
}

QString pnavLike(const QVariant &value)
{
    return hasText(value) ? textOf(value) : notApplicable();
}

int integerShadow(const QVariant &value)
{
    return hasText(value) ? integerOf(value).value_or(0) : 0;
}

const QString &bourse()
{
    static const QString s = QStringLiteral("بورس");
    return s;
}

const QString &farabourse()
{
    static const QString s = QStringLiteral("فرابورس");
    return s;
}

// "پايه" with the Arabic yeh, as the server stores it.
const QString &paye()
{
    static const QString s = QStringLiteral("پا\u064Aه");
    return s;
}

} // namespace

QStringView columnName(Column column)
{
    static constexpr const char16_t *names[] = {
        u"tadil_tick",   u"type_khadamati", u"type_tolidi", u"ttm_tick",     u"ttm_plus",
        u"canslim_percent1", u"canslim_percent2", u"canslim_percent3", u"canslim_percent4",
        u"canslim1",     u"canslim2",       u"canslim3",    u"canslim4",     u"canslim_plus",
        u"tadil_diff",   u"tadil_plus",     u"",            u"rection",      u"rection_diff",
        u"nav",          u"pnav",           u"market",      u"industry",     u"companyType"};
    static_assert(std::size(names) == size_t(Column::Count));
    const auto i = size_t(column);
    return i < std::size(names) ? QStringView(names[i]) : QStringView();
}

QString passMark()
{
    return QString(QChar(0x00A0));
}

QString notApplicable()
{
    return QStringLiteral("ندارد");
}

std::optional<double> numberOf(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    default:
        break;
    }
    QString converted;
    const QString *whole = static_cast<const QString *>(value.constData());
    if (value.typeId() != QMetaType::QString) {
        converted = value.toString();
        whole = &converted;
    }
    const QStringView text = QStringView(*whole).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<double> d = plainDecimal(text))
        return d;
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<int> integerOf(const QVariant &value)
{
    const std::optional<double> d = numberOf(value);
    if (!d || std::trunc(*d) != *d || *d < -2147483648.0 || *d > 2147483647.0)
        return std::nullopt;
    return int(*d);
}

Marks computeMarks(const RowReader &row, const MarkSettings &s)
{
    const QString chosen = s.chosenTadilPlusName();
    return computeMarks(ColumnReader([&](Column c) {
                            return row(c == Column::TadilPlusChosen ? QStringView(chosen) : columnName(c));
                        }),
                        s);
}

Marks computeMarks(const ColumnReader &row, const MarkSettings &s)
{
    Marks m;
    const QString mark = passMark();
    const QString tadilTick = textOf(row(Column::TadilTick));
    const bool khadamati = isOne(row, Column::TypeKhadamati);
    const bool tolidi = isOne(row, Column::TypeTolidi);

    // 1, 2. TTM.
    const bool ttmTick = isOne(row, Column::TtmTick);
    m.ttm_tick_calc = ttmTick ? mark : QString();
    m.ttm_plus_calc = (ttmTick && isOne(row, Column::TtmPlus)) ? mark : QString();

    // 3. CANSLIM: every quarter is tested; one that cannot be compared leaves
    // both marks without a value.
    bool comparable = true;
    bool passes[4] = {};
    for (int q = 0; q < 4; ++q) {
        const QuarterTest t = testQuarter(row, q + 1, s.canslimThreshold);
        if (!t.comparable) {
            comparable = false;
            break;
        }
        passes[q] = t.passes;
    }
    const int span = s.canslimQuarters;
    if (comparable && span >= 1 && span <= 4) {
        bool all = true;
        for (int q = 0; q < span; ++q)
            all = all && passes[q];
        if (all)
            m.canslim_tick_calc = mark;
        if (m.canslim_tick_calc && isOne(row, Column::CanslimPlus))
            m.canslim_plus_calc = mark;
    }

    // 4. Total sales. A difference that is missing or not a number is not judged.
    const QVariant tadilDiff = row(Column::TadilDiff);
    if (hasText(tadilDiff) && textOf(tadilDiff) != QLatin1String("_")) {
        if (const std::optional<double> d = numberOf(tadilDiff)) {
            if (*d >= s.tadilThreshold)
                m.tadil_tick_calc = mark;
            else if (tadilTick == QLatin1String("0"))
                m.tadil_tick_calc = QString();
            else if (tadilTick == QLatin1String("-1") || tadilTick == QLatin1String("-2")
                     || tadilTick == QLatin1String("-3") || tadilTick == QLatin1String("-4")
                     || tadilTick == QLatin1String("-5"))
                m.tadil_tick_calc = notApplicable();
        }
    }
    if (tadilTick == QLatin1String("-1"))
        m.tadil_tick_calc = notApplicable();

    // 5. Company type.
    if (khadamati)
        m.type_calc = QStringLiteral("خدماتی");
    else if (tolidi)
        m.type_calc = QStringLiteral("تولیدی");
    else
        m.type_calc = QStringLiteral("غیر تولبدی و خدماتی");

    // 6. Sales price. While the watch list shows, the one-period flag decides
    // for every company.
    const bool tadilPlus = isOne(row, Column::TadilPlus);
    m.tadil_plus_calc = QString();
    if (s.watchListShowing) {
        if (tadilPlus && (khadamati || tolidi))
            m.tadil_plus_calc = mark;
    } else {
        if (khadamati && tadilPlus)
            m.tadil_plus_calc = mark;
        if (tolidi) {
            if (s.onePrd) {
                if (tadilPlus)
                    m.tadil_plus_calc = mark;
            } else if (isOne(row, Column::TadilPlusChosen)) {
                m.tadil_plus_calc = mark;
            }
        }
    }
    if (tadilTick == QLatin1String("-1") || tadilTick == QLatin1String("-5"))
        m.tadil_plus_calc = notApplicable();

    // 7. Sales volume.
    m.rection_calc = isOne(row, Column::Rection) ? mark : QString();
    if (tadilTick == QLatin1String("-1") || tadilTick == QLatin1String("-5"))
        m.rection_calc = notApplicable();

    // 8, 9. Sales volume percentage and its sort key.
    const QVariant rectionDiff = row(Column::RectionDiff);
    m.rection_diff_calc = (hasText(rectionDiff) && tolidi) ? textOf(rectionDiff) : QStringLiteral("-");
    m.rection_diff_calc2 = shadowOf(m.rection_diff_calc);

    // 10. Sales volume does not apply to service companies.
    if (khadamati)
        m.rection_calc = notApplicable();

    // 11, 12. Total sales percentage and its sort key.
    m.tadil_diff_calc = hasText(tadilDiff) ? textOf(tadilDiff) : QStringLiteral("-");
    m.tadil_diff_calc2 = shadowOf(m.tadil_diff_calc);

    // 13, 14. Intrinsic value and price against it, with integer sort keys.
    const QVariant nav = row(Column::Nav);
    const QVariant pnav = row(Column::Pnav);
    m.nav_calc = pnavLike(nav);
    m.pnav_calc = pnavLike(pnav);
    m.nav_calc2 = integerShadow(nav);
    m.pnav_calc2 = integerShadow(pnav);
    return m;
}

namespace {

ColumnReader byName(const RowReader &row)
{
    // The filter reads no chosen column: it reads null.
    return [&row](Column c) { return c == Column::TadilPlusChosen ? QVariant() : row(columnName(c)); };
}

} // namespace

bool acceptsRow(const RowReader &row, const FilterSettings &s)
{
    return acceptsRow(byName(row), s);
}

bool acceptsRowForComparison(const RowReader &row, bool requireTadil)
{
    return acceptsRowForComparison(byName(row), requireTadil);
}

bool acceptsRow(const ColumnReader &row, const FilterSettings &s)
{
    const QString market = textOf(row(Column::Market));
    bool accept = false;
    if (s.bourse && market == bourse())
        accept = true;
    if (s.farabourse && market == farabourse())
        accept = true;
    if (s.paye && market == paye())
        accept = true;
    if (!accept)
        return false;

    // A record without an industry is never removed by the industry choice.
    if (s.industry) {
        const QVariant industry = row(Column::Industry);
        if (!industry.isNull() && textOf(industry) != *s.industry)
            return false;
    }

    const QString tadilTick = textOf(row(Column::TadilTick));
    if (!s.keepUnjudgeable && (tadilTick == QLatin1String("-1") || tadilTick == QLatin1String("-5")))
        return false;
    if (s.keepUnjudgeable && s.leaveOutType5 && textOf(row(Column::CompanyType)) == QLatin1String("5"))
        return false;
    if (s.requireTadil && (tadilTick.isEmpty() || tadilTick == QLatin1String("-5") || tadilTick == QLatin1String("0")))
        return false;
    return true;
}

bool acceptsRowForComparison(const ColumnReader &row, bool requireTadil)
{
    if (!requireTadil)
        return true;
    const QString tadilTick = textOf(row(Column::TadilTick));
    return !(tadilTick.isEmpty() || tadilTick == QLatin1String("-5") || tadilTick == QLatin1String("0"));
}

} // namespace tessavar
