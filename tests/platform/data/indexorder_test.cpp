// The index order against an order worked out here: std::stable_sort over the
// same rows with a comparison written from the dataset's rules (nulls first,
// numbers by value, texts by the Persian collator's own compare, a descending
// index reversing it all, equal keys in arrival order).

#include "datatestutil.h"

#include "platform/data/dataset.h"

#include <QCollator>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace qdata;
using namespace qdatatest;

namespace {

const auto I = FieldType::Integer;
const auto F = FieldType::Float;
const auto B = FieldType::Boolean;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

QString fa(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The columns of the table, after the id.
enum Col { X = 1, N, T, Flag };

struct Row
{
    int id;
    QVariant x;    // Float
    QVariant n;    // Integer
    QVariant t;    // String
    QVariant flag; // Boolean
    const QVariant &at(int c) const { return c == X ? x : c == N ? n : c == T ? t : flag; }
};

// The rows in the result form the tests run with (see datatestutil.h).
ResultSet table(const std::vector<Row> &rows)
{
    QList<QVariantList> list;
    for (const Row &r : rows)
        list.append({r.id, r.x, r.n, r.t, r.flag});
    return result({col("id", I), col("x", F), col("n", I), col("t"), col("flag", B)}, list);
}

// -1, 0, 1 for one field; nulls first, NaN after every number.
int compareField(const Row &a, const Row &b, int c, const QCollator &collator)
{
    const QVariant &x = a.at(c), &y = b.at(c);
    if (x.isNull() || y.isNull())
        return x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
    switch (c) {
    case X: {
        const double p = x.toDouble(), q = y.toDouble();
        if (std::isnan(p) || std::isnan(q))
            return std::isnan(p) == std::isnan(q) ? 0 : (std::isnan(p) ? 1 : -1);
        return p < q ? -1 : (q < p ? 1 : 0);
    }
    case N: {
        const qint64 p = x.toLongLong(), q = y.toLongLong();
        return p < q ? -1 : (q < p ? 1 : 0);
    }
    case T: {
        const int r = collator.compare(x.toString(), y.toString());
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    default:
        return int(x.toBool()) - int(y.toBool());
    }
}

QStringList expectedIds(std::vector<Row> rows, const std::vector<int> &cols, IndexOptions options)
{
    QCollator collator{QLocale(QLocale::Persian, QLocale::Iran)};
    collator.setCaseSensitivity(options.testFlag(IndexOption::CaseInsensitive) ? Qt::CaseInsensitive
                                                                               : Qt::CaseSensitive);
    const bool descending = options.testFlag(IndexOption::Descending);
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        for (int c : cols) {
            const int r = compareField(a, b, c, collator);
            if (r != 0)
                return descending ? r > 0 : r < 0;
        }
        return false;
    });
    QStringList out;
    for (const Row &r : rows)
        out.append(QString::number(r.id));
    return out;
}

QString fieldList(const std::vector<int> &cols)
{
    static const char *names[] = {"id", "x", "n", "t", "flag"};
    QStringList out;
    for (int c : cols)
        out.append(QString::fromLatin1(names[c]));
    return out.join(QLatin1Char(';'));
}

const QVariant null;

// Awkward values: nulls, negative zero, NaN, infinities, the integer extremes,
// texts that differ only in case, in Arabic and Persian forms of yeh and kaf,
// an empty text (which is not null), and many equal keys.
std::vector<Row> awkward()
{
    const qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
    return {
        {1, 0.0, 5, QStringLiteral("Alb"), true},
        {2, -0.0, null, QStringLiteral("alb"), false},
        {3, kNaN, lo, fa("کیان"), null},
        {4, null, 0, fa("كيان"), true},
        {5, -kInf, hi, QString(""), false},
        {6, kInf, -1, null, true},
        {7, 1.5, 5, fa("یزد"), null},
        {8, -1.5, lo, fa("يزد"), false},
        {9, kNaN, null, QStringLiteral("ALB"), true},
        {10, null, 5, fa("بانک"), true},
        {11, 1e-310, 0, fa("پارس"), false},
        {12, -1e-310, hi, fa("بانك"), null},
        {13, 0.0, -1, QStringLiteral("Alb"), false},
        {14, 1.5, null, null, true},
        {15, -0.0, 5, fa("کیان"), false},
    };
}

// A larger table drawn from the same kinds of values, so that the sort works
// on runs longer than its small-run threshold.
std::vector<Row> drawn(int count)
{
    std::mt19937 rng(2024);
    const QList<QVariant> xs = {null, 0.0, -0.0, kNaN, kInf, -kInf, 1.5, -1.5, 2.0, 1e300, -1e-300, 3.25};
    const QList<QVariant> ns = {null, qint64(0), qint64(-1), qint64(7), std::numeric_limits<qint64>::min(),
                                std::numeric_limits<qint64>::max(), qint64(1) << 40};
    const QList<QVariant> ts = {null, QString(""), QStringLiteral("a"), QStringLiteral("A"), fa("ی"), fa("ي"),
                                fa("ک"), fa("ك"), fa("گل"), fa("چاد"), fa("پارس"), QStringLiteral("Zeta")};
    const QList<QVariant> flags = {null, true, false};
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({i + 1, xs[qsizetype(rng() % xs.size())], ns[qsizetype(rng() % ns.size())],
                        ts[qsizetype(rng() % ts.size())], flags[qsizetype(rng() % flags.size())]});
    return rows;
}

// Texts all different for longer than the index looks for repeated ones,
// then repeated: the keys are made per record at first and shared later.
std::vector<Row> distinctThenRepeated()
{
    const QString letters = fa("ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهیيكAaBb");
    std::vector<Row> rows;
    for (int i = 0; i < 200; ++i) {
        const int k = i < 120 ? i : (i * 7) % 120;
        QString t = QString(letters.at(k % letters.size())) + letters.at((k / letters.size()) % letters.size());
        rows.push_back({i + 1, double(k % 5), qint64(k % 3), t, k % 2 == 0});
    }
    return rows;
}

struct OrderCase
{
    const char *label;
    std::vector<int> cols;
    IndexOptions options;
};

void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << c.label;
}

class IndexOrder : public ::testing::TestWithParam<OrderCase>
{
};

void expectOrder(const std::vector<Row> &rows, const OrderCase &c)
{
    DataSet ds;
    ds.OpenWith(table(rows));
    ds.AddIndex(QStringLiteral("idx"), fieldList(c.cols), c.options);
    ds.SetIndexName(QStringLiteral("idx"));
    EXPECT_EQ(column(ds, "id"), expectedIds(rows, c.cols, c.options)) << fieldList(c.cols).toStdString();
}

TEST_P(IndexOrder, MatchesAStableSortByTheRules)
{
    expectOrder(awkward(), GetParam());
    expectOrder(drawn(400), GetParam());
    expectOrder(distinctThenRepeated(), GetParam());
}

const IndexOptions Desc = IndexOption::Descending;
const IndexOptions NoCase = IndexOption::CaseInsensitive;

INSTANTIATE_TEST_SUITE_P(
    Fields, IndexOrder,
    ::testing::Values(OrderCase{"float", {X}, {}},
                      OrderCase{"float_descending", {X}, Desc},
                      OrderCase{"integer", {N}, {}},
                      OrderCase{"integer_descending", {N}, Desc},
                      OrderCase{"boolean", {Flag}, {}},
                      OrderCase{"text", {T}, {}},
                      OrderCase{"text_descending", {T}, Desc},
                      OrderCase{"text_case_insensitive", {T}, NoCase},
                      OrderCase{"text_case_insensitive_descending", {T}, NoCase | Desc},
                      OrderCase{"float_then_integer", {X, N}, {}},
                      OrderCase{"integer_then_float_descending", {N, X}, Desc},
                      OrderCase{"text_then_integer", {T, N}, {}},
                      OrderCase{"text_then_float_case_insensitive", {T, X}, NoCase},
                      OrderCase{"flag_text_float_descending", {Flag, T, X}, NoCase | Desc},
                      OrderCase{"integer_then_text_descending", {N, T}, Desc}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(IndexOrderRules, NegativeZeroEqualsZeroAndNaNComesAfterEveryNumber)
{
    // The rules spelt out on a few rows, apart from the comparison above.
    DataSet ds;
    ds.OpenWith(table({{1, kNaN, 0, {}, {}},
                       {2, 0.0, 0, {}, {}},
                       {3, kInf, 0, {}, {}},
                       {4, -0.0, 0, {}, {}},
                       {5, null, 0, {}, {}},
                       {6, -kInf, 0, {}, {}},
                       {7, kNaN, 0, {}, {}},
                       {8, 0.0, 0, {}, {}}}));
    ds.SetIndexFieldNames(QStringLiteral("x"));
    EXPECT_EQ(column(ds, "id"), list("5 6 2 4 8 3 1 7"));
    ds.AddIndex(QStringLiteral("down"), QStringLiteral("x"), IndexOption::Descending);
    ds.SetIndexName(QStringLiteral("down"));
    EXPECT_EQ(column(ds, "id"), list("1 7 3 2 4 8 6 5"));
}

TEST(IndexOrderRules, PersianLettersInTheirArabicFormsSortAsTheCollatorSays)
{
    // Whatever the collator makes of ی/ي and ک/ك, the index agrees with its compare.
    const std::vector<Row> rows = {{1, {}, {}, fa("يزد"), {}}, {2, {}, {}, fa("یزد"), {}},
                                   {3, {}, {}, fa("كرج"), {}}, {4, {}, {}, fa("کرج"), {}},
                                   {5, {}, {}, fa("گرگان"), {}}, {6, {}, {}, fa("قم"), {}}};
    expectOrder(rows, {"text", {T}, {}});
    expectOrder(rows, {"text", {T}, Desc});
}

TEST(IndexOrderRules, AnEditedKeyMovesItsRecord)
{
    std::vector<Row> rows = awkward();
    DataSet ds;
    ds.OpenWith(table(rows));
    ds.SetIndexFieldNames(QStringLiteral("x;t"));
    ASSERT_TRUE(ds.Locate(QStringLiteral("id"), 6));
    ds.Edit();
    ds.FieldByName("x")->SetAsFloat(-2.0);
    ds.Post();
    rows[5].x = -2.0;
    EXPECT_EQ(column(ds, "id"), expectedIds(rows, {X, T}, {}));
    EXPECT_EQ(ds.FieldByName("id")->AsInteger(), 6);

    ds.Append();
    ds.FieldByName("id")->SetAsInteger(16);
    ds.FieldByName("x")->SetAsFloat(kNaN);
    ds.FieldByName("t")->SetAsString(fa("الف"));
    ds.Post();
    rows.push_back({16, kNaN, {}, fa("الف"), {}});
    EXPECT_EQ(column(ds, "id"), expectedIds(rows, {X, T}, {}));
}

} // namespace
