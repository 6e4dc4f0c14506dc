/*
 * Stores financial-ratio values in fixed 15 by 4 by 12 grids of strings and fills them from the
 * finance dataset. loadRatioMatrices makes one pass over the rows and keeps the first row seen for
 * each year and period in a hash. It then builds every series by walking back from the newest
 * period with stepBackPeriod, writing values into ratio and period labels into ratio_date.
 */
#include "client/company/propratios.h"

#include "platform/data/dataset.h"

#include <QHash>

#include <stdexcept>

size_t RatioMatrix::index(int r, int s, int j)
{
    if (r < 1 || r > RatioCount || s < 1 || s > RatioSteps || j < 1 || j > RatioPoints)
        throw std::out_of_range("ratio matrix index");
    // Row-major, with r outermost and j innermost: r 2, s 3, j 5 gives ((1*4 + 2)*12) + 4 = 76.
    return size_t(((r - 1) * RatioSteps + (s - 1)) * RatioPoints + (j - 1));
}

QString &RatioMatrix::operator()(int r, int s, int j)
{
    return m_cells[index(r, s, j)];
}

const QString &RatioMatrix::operator()(int r, int s, int j) const
{
    return m_cells[index(r, s, j)];
}

void RatioMatrix::clear()
{
    for (QString &c : m_cells)
        c.clear();
}

bool RatioMatrix::allEmpty() const
{
    for (const QString &c : m_cells) {
        if (!c.isEmpty())
            return false;
    }
    return true;
}

RatioNames ratioColumnNames()
{
    return {QString(), QStringLiteral("CR"), QStringLiteral("QR"), QStringLiteral("ITR"), QStringLiteral("OTPR"),
            QStringLiteral("DPPR"), QStringLiteral("ATR"), QStringLiteral("FATR"), QStringLiteral("GPMR"),
            QStringLiteral("OPMR"), QStringLiteral("NPMR"), QStringLiteral("ORR"), QStringLiteral("DR"),
            QStringLiteral("CDSV"), QStringLiteral("IRR"), QStringLiteral("ROE")};
}

QString ratioPeriodLabel(int year, int period)
{
    return QString::number(year) + QLatin1Char('-') + QString::number(period);
}

// One wrap is enough while period and step are both 1..4: year 1402 period 1 with step 3 gives
// period -2, then period 2 of 1401.
void stepBackPeriod(int &year, int &period, int step)
{
    period -= step;
    if (period <= 0) {
        period += 4;
        --year;
    }
}

namespace {

// The year and period of the current row as whole numbers; false when either
// is null, empty or not a whole number.
bool rowPeriod(const qdata::DataSet &ds, int *year, int *period)
{
    const qdata::Field *y = ds.FindField(u"year");
    const qdata::Field *p = ds.FindField(u"period");
    if (!y || !p || y->IsNull() || p->IsNull())
        return false;
    bool okY = false;
    bool okP = false;
    *year = y->AsString().trimmed().toInt(&okY);
    *period = p->AsString().trimmed().toInt(&okP);
    return okY && okP;
}

quint64 periodKey(int year, int period)
{
    // Year goes in the high 32 bits and period in the low 32 bits; going through quint32 keeps a
    // negative value from spilling into the other half.
    return (quint64(quint32(year)) << 32) | quint32(period);
}

} // namespace

bool loadRatioMatrices(qdata::DataSet &finance, const RatioNames &names, RatioMatrix &ratio,
                       RatioMatrix &ratio_date)
{
    ratio.clear();
    // Returns before the scan, so ratio_date keeps its old contents.
    if (!finance.Active() || finance.IsEmpty())
        return false;

    // The first row of each period, in the dataset's order: what a scan from
    // the first row for that period finds.
    struct RowValues
    {
        std::array<QString, RatioCount + 1> values;
    };
    QHash<quint64, RowValues> firstRows;
    bool haveNewest = false;
    int y0 = 0;
    int p0 = 0;
    std::array<const qdata::Field *, RatioCount + 1> fields{};
    for (int r = 1; r <= RatioCount; ++r)
        fields[size_t(r)] = finance.FindField(names[size_t(r)]);

    for (finance.First(); !finance.Eof(); finance.Next()) {
        int y = 0;
        int p = 0;
        if (!rowPeriod(finance, &y, &p))
            continue;
        if (!haveNewest) {
            haveNewest = true;
            y0 = y;
            p0 = p;
        }
        const quint64 key = periodKey(y, p);
        // Later rows for a period already seen are ignored.
        if (firstRows.contains(key))
            continue;
        RowValues row;
        for (int r = 1; r <= RatioCount; ++r) {
            const qdata::Field *f = fields[size_t(r)];
            row.values[size_t(r)] = (f && !f->IsNull()) ? f->AsString() : QString();
        }
        firstRows.insert(key, row);
    }
    // Leaves the cursor on the first row for later readers.
    finance.First();
    if (!haveNewest)
        return false;

    for (int s = 1; s <= RatioSteps; ++s) {
        int y = y0;
        // Each step size restarts from the newest period: from 1402-3, s = 1 gives 1402-3, 1402-2,
        // 1402-1, 1401-4, and s = 4 gives 1402-3, 1401-3, 1400-3.
        int p = p0;
        for (int j = 1; j <= RatioPoints; ++j) {
            const auto found = firstRows.constFind(periodKey(y, p));
            const QString label = ratioPeriodLabel(y, p);
            for (int r = 1; r <= RatioCount; ++r) {
                // Without a row for this period the cell keeps the empty value from ratio.clear().
                if (found != firstRows.constEnd())
                    ratio(r, s, j) = found->values[size_t(r)];
                ratio_date(r, s, j) = label;
            }
            stepBackPeriod(y, p, s);
        }
    }
    return true;
}
