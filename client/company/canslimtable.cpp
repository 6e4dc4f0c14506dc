/*
 * Turns quarterly rows, ordered by year then quarter, into a table of 11 columns by 12 rows.
 * Column 0 holds the titles. In each year column, row 1 holds the year, rows 2k and 2k + 1 quarter
 * k's profit and growth, and rows 10 and 11 the year's profit and its change. bars reads one row
 * pair back as chart bars, and markHidden and markBackground read the marks those bars carry.
 */
#include "client/company/canslimtable.h"

#include "common/func1.h"
#include "platform/ui/charts/colors.h"
#include "platform/ui/charts/numberformat.h"

#include <cmath>

namespace {

// bars writes this text into each mark and markHidden compares against it, so the two must match.
const QString kGrowth = QStringLiteral("رشد:");

const char *const kTitles[CanslimTable::RowCount] = {
    "", "",
    "عملکرد 3 ماهه اول", "درصد پیشرفت سود 3 ماهه اول",
    "عملکرد 3 ماهه دوم", "درصد پیشرفت سود 3 ماهه دوم",
    "عملکرد 3 ماهه سوم", "درصد پیشرفت سود 3 ماهه سوم",
    "عملکرد 3 ماهه چهارم", "درصد پیشرفت سود 3 ماهه چهارم",
    "عملکرد سالیانه", "درصد پیشرفت سود سالانه",
};

constexpr quint32 kPositionColors[CanslimTable::Positions] = {
    0x8B0000, 0xFF, 0x228B22, 0xFFFF, 0xFF0000, 0x8000, 0xFF, 0x800080, 0x808000, 0,
};

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // The text is trimmed first. Infinite results and unparsable text both give nullopt.
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

std::optional<qint64> whole(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A quarter 1 to 4, or nothing.
std::optional<int> quarter(const QString &period)
{
    const auto p = whole(period);
    if (!p || *p < 1 || *p > 4)
        return std::nullopt;
    return int(*p);
}

// A row is left out when it has neither profit nor growth, or when its period is not a quarter
// from 1 to 4. Such rows name no year either.
bool skipped(const CanslimTable::Row &row)
{
    const bool noProfit = !row.netBenefit || row.netBenefit->isEmpty();
    const bool noGrowth = !row.canslim || row.canslim->isEmpty();
    return (noProfit && noGrowth) || !quarter(row.period);
}

} // namespace

const QColor CanslimTable::Green = qchart::fromBgr(0x2FFFAD);
const QColor CanslimTable::Pink = qchart::fromBgr(0xCBC0FF);

QColor CanslimTable::positionColor(int position)
{
    return qchart::fromBgr(kPositionColors[size_t(std::clamp(position, 1, Positions) - 1)]);
}

CanslimTable CanslimTable::build(const QList<Row> &rows, bool withAnnual)
{
    CanslimTable t;
    for (int r = 0; r < RowCount; ++r)
        t.m_cells[0][size_t(r)].text = QString::fromUtf8(kTitles[r]);
    for (int c = 0; c <= Positions; ++c) {
        // Row 10 is black with white text across all eleven columns, whether or not it gets
        // figures.
        t.m_cells[size_t(c)][10].background = Qt::black;
        t.m_cells[size_t(c)][10].foreground = Qt::white;
    }

    // The ten year positions hold the newest ten years.
    QList<QString> years;
    for (const Row &row : rows) {
        if (!skipped(row) && (years.isEmpty() || years.last() != row.year))
            years.append(row.year);
    }
    // Years are collected as runs of equal consecutive values, so the rows must be ordered. With
    // 12 years, the first shown is years.at(2), dropping the two oldest. With 10 or fewer,
    // firstYear is empty and every year is taken.
    const QString firstYear = years.size() > Positions ? years.at(years.size() - Positions) : QString();

    int n = 0;
    QString lastYear;
    bool started = firstYear.isEmpty();
    qint64 previousAnnual = 0;
    for (const Row &row : rows) {
        if (skipped(row))
            continue;
        if (!started) {
            if (row.year != firstYear)
                continue;
            started = true;
        }
        if (row.year != lastYear) {
            lastYear = row.year;
            ++n;
            Cell &y = t.m_cells[size_t(n)][1];
            y.text = row.year;
            y.centred = true;
            y.background = qchart::fromBgr(0xFFFF);
        }
        // Quarter q's profit goes to row 2q and its growth to 2q + 1: quarter 1 to rows 2 and 3,
        // quarter 4 to rows 8 and 9.
        const int r = 2 * *quarter(row.period);
        auto &column = t.m_cells[size_t(n)];
        column[size_t(r)].centred = true;
        column[size_t(r + 1)].centred = true;
        // A growth that is not a number colours nothing and is not shown.
        const std::optional<double> growth = row.canslim ? number(*row.canslim) : std::nullopt;
        if (row.netBenefit) {
            column[size_t(r)].text = InsertThousandSeprator(*row.netBenefit);
            // A zero growth leaves the profit white.
            if (growth && *growth > 0)
                column[size_t(r)].background = Green;
            else if (growth && *growth < 0)
                column[size_t(r)].background = Pink;
        }
        if (growth)
            column[size_t(r + 1)].text = QStringLiteral("%") + row.canslim->trimmed();
        if (withAnnual && r == 8) {
            Cell &annual = column[10];
            annual.text = InsertThousandSeprator(row.value);
            annual.centred = true;
            const std::optional<qint64> value = whole(row.value);
            if (value && previousAnnual != 0) {
                // The change is taken against the absolute previous profit, so its sign follows
                // the direction: 200 then 250 gives %25, and -100 then 50 gives %150.
                const double change = double(*value - previousAnnual) * 100 / double(std::llabs(previousAnnual));
                Cell &g = column[11];
                g.text = QStringLiteral("%") + qchart::formatNumber(change, qchart::NumberFormat::UpToTwoDecimals);
                g.centred = true;
                if (change > 0)
                    g.background = Green;
                else if (change < 0)
                    g.background = Pink;
            }
            // A year without its profit gives the next year no growth.
            previousAnnual = value.value_or(0);
        }
    }
    t.m_years = n;
    return t;
}

QList<CanslimTable::Bar> CanslimTable::bars(int set) const
{
    // Set k reads rows 2k and 2k + 1; set 5 reads rows 10 and 11. The value is the profit text
    // without commas, or 0 when empty or unreadable: 1,234 gives 1234.
    const int p = set <= 4 ? 2 * set : 10;
    QList<Bar> out;
    for (int i = 1; i <= m_years; ++i) {
        const Cell &profit = cell(i, p);
        const QString growth = cell(i, p + 1).text.isEmpty() ? QStringLiteral("_") : cell(i, p + 1).text;
        Bar bar;
        bar.mark = profit.text + QStringLiteral("\r\n") + kGrowth + growth;
        bar.label = cell(i, 1).text;
        if (!profit.text.isEmpty())
            bar.value = number(QString(profit.text).remove(QLatin1Char(','))).value_or(0);
        bar.color = positionColor(i);
        out.append(bar);
    }
    return out;
}

bool CanslimTable::markHidden(const QString &mark)
{
    return mark == QStringLiteral("\r\n") + kGrowth + QStringLiteral("_");
}

QColor CanslimTable::markBackground(const QString &mark)
{
    // A minus in either line of the mark, profit or growth, makes it pink.
    if (mark.contains(QLatin1Char('_')))
        return QColor();
    return mark.contains(QLatin1Char('-')) ? Pink : Green;
}
