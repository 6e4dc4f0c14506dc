#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The figures of the quarterly-growth window: the year-by-quarter table and the
// bars of the four quarter charts and the annual chart, built from the
// company's quarterly rows (ordered by year, then quarter).
class CanslimTable
{
public:
    struct Row
    {
        QString year;
        QString period;
        std::optional<QString> netBenefit;   // nullopt: null
        std::optional<QString> canslim;      // growth over the same quarter a year before
        QString value;                       // the year's profit, on the fourth quarter's row
    };

    struct Cell
    {
        QString text;
        QColor background = Qt::white;
        QColor foreground = Qt::black;
        bool centred = false;
    };

    struct Bar
    {
        double value = 0;
        QString mark;    // two lines: the profit, and "رشد:" with the growth or "_"
        QString label;   // the year
        QColor color;
    };

    static constexpr int Columns = 10;     // of the table: titles and nine years
    static constexpr int RowCount = 12;
    static constexpr int Positions = 10;   // years in the charts

    // `withAnnual`: the server path, which also fills the annual rows 10 and 11.
    static CanslimTable build(const QList<Row> &rows, bool withAnnual);

    // Column 0 holds the row titles; year positions 1 to 10 (the tenth is kept
    // for the charts, beyond the table's columns).
    const Cell &cell(int column, int row) const { return m_cells.at(size_t(column)).at(size_t(row)); }
    int yearCount() const { return m_years; }
    // Set 1 to 4: the quarters; 5: the year. One bar per year position.
    QList<Bar> bars(int set) const;

    // A mark of a year without that quarter, which is not drawn.
    static bool markHidden(const QString &mark);
    // The mark's background: none (the default) when it has no growth,
    // pink when it holds a minus sign, light green otherwise.
    static QColor markBackground(const QString &mark);
    // The colour of year position 1 to 10.
    static QColor positionColor(int position);

    static const QColor Green;   // $2FFFAD
    static const QColor Pink;    // $CBC0FF

private:
    std::array<std::array<Cell, RowCount>, Positions + 1> m_cells{};
    int m_years = 0;
};
