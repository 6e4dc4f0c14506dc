/*
 * Keeps the watch-list table in order. Each row's position lives in the text field Field00 as a
 * zero-padded number; positionOrder reads those numbers, writePositions rewrites them as 1, 2, 3,
 * … in a given order, and renumber, appendSymbol and moveCurrent combine the two under a
 * ControlsDisabler, with OrderScope restoring the caller's order and current record in renumber.
 * The membership string ",A,B," is what isMember tests and appendSymbol extends. saveList drops
 * rows with a null symbol and writes the rest through writeIni.
 */
#include "client/screening/basketlist.h"

#include "platform/data/controlsdisabler.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

using qdata::DataSet;
using qdata::FieldDef;
using qdata::FieldType;

namespace Basket {

namespace {

const QString kNamad = QStringLiteral("namad");
const QString kField00 = QStringLiteral("Field00");

// Puts back the order and the current record of a table for a scope.
class OrderScope
{
public:
    explicit OrderScope(DataSet &ds)
        : m_ds(ds), m_indexName(ds.IndexName()), m_fields(ds.IndexFieldNames()), m_current(ds.GetBookmark())
    {
    }
    ~OrderScope()
    {
        // A named index wins over a field list; the bookmark is restored only on an open table.
        if (!m_indexName.isEmpty())
            m_ds.SetIndexName(m_indexName);
        else
            m_ds.SetIndexFieldNames(m_fields);
        if (m_ds.Active())
            m_ds.GotoBookmark(m_current);
    }
    Q_DISABLE_COPY_MOVE(OrderScope)

private:
    DataSet &m_ds;
    QString m_indexName;
    QString m_fields;
    qdata::Bookmark m_current;
};

// The rows in position order: by the number their position text holds, so
// that texts of different widths still compare right; rows without a number
// last; ties in the order of the view (already sorted by position text).
QList<qdata::Bookmark> positionOrder(const DataSet &ds)
{
    struct Entry
    {
        qdata::Bookmark mark;
        double position;
    };
    const int f = ds.FieldIndex(kField00);
    std::vector<Entry> rows;
    for (int r = 0; r < ds.RecordCount(); ++r) {
        bool ok = false;
        // Positions compare as numbers: "9" sorts before "10", though as text "10" comes first. A
        // text that is no number gets infinity and goes last.
        const double p = ds.ValueAt(r, f).toString().trimmed().toDouble(&ok);
        rows.push_back({ds.BookmarkAt(r), ok ? p : std::numeric_limits<double>::infinity()});
    }
    // stable_sort keeps rows with equal positions, including all rows without a number, in the
    // order the view had them.
    std::stable_sort(rows.begin(), rows.end(), [](const Entry &a, const Entry &b) { return a.position < b.position; });
    QList<qdata::Bookmark> marks;
    for (const Entry &e : rows)
        marks << e.mark;
    return marks;
}

void writePositions(DataSet &ds, const QList<qdata::Bookmark> &inOrder, int widthFor)
{
    const int rows = int(inOrder.size());
    // `widthFor` only widens the texts: with 99 rows and widthFor 100 every position is written
    // three digits wide.
    const int count = qMax(rows, widthFor);
    for (int i = 0; i < rows; ++i) {
        if (!ds.GotoBookmark(inOrder.at(i)))
            continue;
        const QString text = positionText(i + 1, count);
        qdata::Field *f = ds.FieldByName(kField00);
        if (f->AsString() == text)
            continue;
        ds.Edit();
        f->SetAsString(text);
        ds.Post();
    }
}

} // namespace

void defineLookupFields(DataSet &basket, DataSet *companies, DataSet *tessavar)
{
    struct Lookup
    {
        const char *name;
        int size;
        DataSet *source;
        const char *result;
    };
    const Lookup lookups[] = {
        {"Name", 60, companies, "name"},
        {"industry", 100, companies, "industry"},
        {"TtmTick", 15, tessavar, "ttm_tick_calc"},
        {"TtmPlus", 15, tessavar, "ttm_plus_calc"},
        {"CanTick", 15, tessavar, "canslim_tick_calc"},
        {"CanPlus", 15, tessavar, "canslim_plus_calc"},
        {"TadilTick", 15, tessavar, "tadil_tick_calc"},
        {"TadilPlus", 15, tessavar, "tadil_plus_calc"},
        {"rection", 15, tessavar, "rection_calc"},
        {"tadil_diff", 15, tessavar, "tadil_diff_calc"},
        {"rection_diff", 15, tessavar, "rection_diff_calc"},
        {"Nav", 15, tessavar, "nav_calc"},
        {"PNav", 15, tessavar, "pnav_calc"},
    };
    bool missing = false;
    for (const Lookup &l : lookups)
        missing = missing || !basket.FindField(QLatin1String(l.name));
    // When all thirteen lookup fields exist nothing happens; otherwise the table is closed, left
    // closed, and only the absent fields are added.
    if (!missing)
        return;
    if (basket.Active())
        basket.Close();
    for (const Lookup &l : lookups) {
        const QString name = QString::fromLatin1(l.name);
        if (basket.FindField(name))
            continue;
        // Each lookup matches the row's namad with namad in its source table and shows the source
        // field named in `result`.
        basket.AddField(FieldDef::lookup(name, FieldType::String, l.size, kNamad, l.source, kNamad,
                                         QString::fromLatin1(l.result)));
    }
}

QString positionText(int position, int rowCount)
{
    // The width is the digit count of the larger of rowCount and position, never under 2:
    // positionText(3, 5) gives "03", positionText(7, 120) gives "007".
    const int width = qMax(2, int(QString::number(qMax(rowCount, position)).size()));
    return QString::number(position).rightJustified(width, QLatin1Char('0'));
}

void renumber(DataSet &basket, int widthFor)
{
    if (!basket.Active() || basket.IsEmpty())
        return;
    qdata::ControlsDisabler quiet(basket);
    OrderScope keep(basket);
    // Sorting by position text gives the view order that positionOrder's tie rule relies on.
    basket.SetIndexFieldNames(PositionIndex);
    writePositions(basket, positionOrder(basket), widthFor);
}

QString normalisedSymbol(const QString &symbol)
{
    return symbol.trimmed();
}

void loadSymbols(DataSet &basket, const QStringList &given)
{
    QStringList list;
    // Symbols are trimmed and blanks dropped; repeats are kept.
    for (const QString &s : given)
        if (const QString symbol = normalisedSymbol(s); !symbol.isEmpty())
            list << symbol;
    qdata::ControlsDisabler quiet(basket);
    basket.EmptyDataSet();
    basket.SetIndexFieldNames(PositionIndex);
    basket.Open();
    const int count = int(list.size());
    for (int i = 0; i < count; ++i) {
        basket.Append();
        basket.FieldByName(kNamad)->SetAsString(list.at(i));
        basket.FieldByName(kField00)->SetAsString(positionText(i + 1, count));
        basket.Post();
    }
    basket.First();
}

QStringList symbols(const DataSet &basket)
{
    QStringList out;
    const int f = basket.FieldIndex(kNamad);
    if (f < 0)
        return out;
    for (int r = 0; r < basket.RecordCount(); ++r) {
        const QVariant v = basket.ValueAt(r, f);
        // Rows whose symbol is null are left out; an empty text is kept.
        if (!v.isNull())
            out << v.toString();
    }
    return out;
}

int removeEmptyRows(DataSet &basket, bool alsoEmpty)
{
    if (!basket.Active())
        return 0;
    const int f = basket.FieldIndex(kNamad);
    // Bookmarks are collected first and deleted afterwards, since deleting while walking row
    // numbers would shift them.
    QList<qdata::Bookmark> doomed;
    for (int r = 0; r < basket.RecordCount(); ++r) {
        const QVariant v = basket.ValueAt(r, f);
        if (v.isNull() || (alsoEmpty && v.toString().isEmpty()))
            doomed << basket.BookmarkAt(r);
    }
    deleteRows(basket, doomed);
    return int(doomed.size());
}

QString membership(const DataSet &basket)
{
    // The commas on both sides make isMember match whole symbols only: ",AB," does not contain
    // ",A,". An empty list is ",".
    QString namads = QStringLiteral(",");
    for (const QString &s : symbols(basket))
        namads += s + QLatin1Char(',');
    return namads;
}

bool isMember(const QString &namads, const QString &symbol)
{
    return !symbol.isEmpty() && namads.contains(QLatin1Char(',') + symbol + QLatin1Char(','));
}

bool appendSymbol(DataSet &basket, QString &namads, const QString &given, const QString &url)
{
    if (!basket.Active())
        basket.Open();
    const QString symbol = normalisedSymbol(given);
    if (symbol.isEmpty() || isMember(namads, symbol))
        return false;
    // Earlier deletions leave gaps and repeats, and the 100th row widens every
    // position text: number the rows for the new count, the new row last.
    const int count = basket.RecordCount() + 1;
    // With 99 rows, count is 100: the old rows become "001" to "099" and the new row gets "100".
    renumber(basket, count);
    basket.Append();
    basket.FieldByName(kNamad)->SetAsString(symbol);
    basket.FieldByName(QStringLiteral("url"))->SetAsString(url);
    basket.FieldByName(QStringLiteral("enabled"))->SetAsBoolean(true);
    basket.FieldByName(kField00)->SetAsString(positionText(count, count));
    basket.Post();
    namads += symbol + QLatin1Char(',');
    return true;
}

bool moveCurrent(DataSet &basket, MoveDirection direction)
{
    if (!basket.Active() || basket.IsEmpty())
        return false;
    const int step = direction == MoveDirection::Up ? -1 : 1;
    const int here = basket.RecNo();
    // RecNo counts from 1: the first row cannot move up nor the last down, and both give false.
    if ((step < 0 && here <= 1) || (step > 0 && here >= basket.RecordCount()))
        return false;

    const qdata::Bookmark moved = basket.GetBookmark();
    {
        qdata::ControlsDisabler quiet(basket);
        basket.SetIndexFieldNames(PositionIndex);
        QList<qdata::Bookmark> order = positionOrder(basket);
        const int k = int(order.indexOf(moved));
        const int to = k + step;
        if (to >= 0 && to < order.size()) {
            order.swapItemsAt(k, to);
            // Swapping two neighbours in position order and rewriting positions 1 to n from it
            // trades their numbers.
            writePositions(basket, order, 0);
        }
        basket.GotoBookmark(moved);
    }
    return true;
}

void deleteRows(DataSet &basket, const QList<qdata::Bookmark> &rows)
{
    if (rows.isEmpty())
        return;
    qdata::ControlsDisabler quiet(basket);
    for (const qdata::Bookmark &b : rows)
        if (basket.GotoBookmark(b))
            basket.Delete();
}

FileResult saveList(DataSet &basket, const QString &folder)
{
    if (!basket.Active())
        basket.Open();
    const int recNo = basket.RecNo();
    FileResult result;
    {
        qdata::ControlsDisabler quiet(basket);
        // Rows with a null symbol are deleted from the table before the list is written.
        removeEmptyRows(basket, false);
        result = writeIni(folder, symbols(basket));
        if (!basket.IsEmpty())
            basket.SetRecNo(qBound(1, recNo, basket.RecordCount()));
    }
    return result;
}

} // namespace Basket
