#pragma once

#include <QString>

#include <array>

namespace qdata {
class DataSet;
}

// The financial-ratio matrices that the ratio loader fills and the
// financial-ratio window reads. All indexes are 1-based:
//   r = 1..15  the ratio (its column name is fName[r]),
//   s = 1..4   the step between points in quarters (4: the same quarter of
//              earlier years),
//   j = 1..12  the point; j = 1 is the newest period, j + 1 lies s quarters
//              before j.
inline constexpr int RatioCount = 15;
inline constexpr int RatioSteps = 4;
inline constexpr int RatioPoints = 12;

// fName[1..15]; fName[0] is unused.
using RatioNames = std::array<QString, RatioCount + 1>;

class RatioMatrix
{
public:
    // Out-of-range indexes raise std::out_of_range.
    QString &operator()(int r, int s, int j);
    const QString &operator()(int r, int s, int j) const;
    void clear();
    bool allEmpty() const;

private:
    static size_t index(int r, int s, int j);
    std::array<QString, RatioCount * RatioSteps * RatioPoints> m_cells;
};

// The column names of the fifteen ratios in table finance, in order.
RatioNames ratioColumnNames();

// The period label of a point: year, "-", quarter ("1402-3").
QString ratioPeriodLabel(int year, int period);

// One step back: period - step, wrapping into the year before.
void stepBackPeriod(int &year, int &period, int step);

// Fills the matrices from the finance rows (newest first, as the ratio query
// orders them): the newest period is the first row whose year and period read
// as whole numbers; every series walks back from it. A period without a row
// leaves its values empty but still gets its label; a null value gives an
// empty cell. `ratio` is emptied first. Returns false, with `ratio` empty and
// `ratio_date` untouched, when no row carries a usable period.
bool loadRatioMatrices(qdata::DataSet &finance, const RatioNames &names, RatioMatrix &ratio,
                       RatioMatrix &ratio_date);
