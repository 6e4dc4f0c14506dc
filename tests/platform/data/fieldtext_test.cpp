/*
 * Checks what a String field reads as text, with the expected text worked out without the dataset
 * layer. The fixture writes one row per Cell into a String column "v" through RowsBuilder, each
 * followed by an integer 1 in column "n", and opens the dataset from that ResultSet. The tests
 * read every cell several ways: TextViewAt, ValueAt, the current record's field, TextAt and
 * Text(). They read it before and after the field's own reads, through an edit, post and clear,
 * and for out-of-range or closed access. A separate test compares FieldText::fromNumber with
 * "%.15g" and strtod over fixed and pseudo-random doubles.
 */
#include "platform/data/dataset.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <limits>

using qdata::DataSet;
using qdata::FieldDef;
using qdata::FieldText;
using qdata::FieldType;
using qdata::ResultSet;
using qdata::RowsBuilder;

namespace {

// printf's "%.15g", the text a number in a String field reads as.
QString printfText(double d)
{
    char buf[64];
    // 64 bytes holds any "%.15g" result: at most 15 significant digits plus sign, point and
    // exponent.
    std::snprintf(buf, sizeof(buf), "%.15g", d);
    return QString::fromLatin1(buf);
}

// One expected cell: a label for failure messages, the writer of the cell, the text the field must
// read, and whether it must read null.
struct Cell
{
    const char *name;
    // Called between beginRow and the integer cell in SetUp, so it must write exactly one cell.
    std::function<void(RowsBuilder &)> put;
    QString text;      // what the String field reads (AsString)
    bool null = false;
};

// Three times the smallest positive double, so still subnormal; "%.15g" gives it an exponent, and
// the number test expects it not to read back exactly.
const double kSubnormal = std::numeric_limits<double>::denorm_min() * 3;

// Cells of every kind in one String column, with the text that field reads,
// worked out without the dataset layer.
std::vector<Cell> cells()
{
    // Row i of the dataset is entry i here, and the tests rely on that order. Both zeros read "0",
    // where printf would give "-0" for negative zero. A leading byte-order mark is dropped, an
    // invalid byte becomes U+FFFD, and blanks are kept. The integer -9007199254740993 lies past
    // 2^53 = 9007199254740992, so a double could not hold it; its text must keep every digit.
    return {
        {"null", [](RowsBuilder &b) { b.null(); }, QString(), true},
        {"empty text", [](RowsBuilder &b) { b.text(QByteArrayView("")); }, QString()},
        {"one ASCII character", [](RowsBuilder &b) { b.text(QByteArrayView("1")); }, QStringLiteral("1")},
        {"Persian text", [](RowsBuilder &b) { b.text(QByteArrayView("فولاد")); }, QStringLiteral("فولاد")},
        {"byte-order mark", [](RowsBuilder &b) { b.text(QByteArrayView("\xEF\xBB\xBF" "x")); }, QStringLiteral("x")},
        {"byte-order mark alone", [](RowsBuilder &b) { b.text(QByteArrayView("\xEF\xBB\xBF")); }, QString()},
        {"invalid UTF-8", [](RowsBuilder &b) { b.text(QByteArrayView("a\xFF")); }, QStringLiteral("a\uFFFD")},
        {"text with blanks", [](RowsBuilder &b) { b.text(QByteArrayView(" 12.5 ")); }, QStringLiteral(" 12.5 ")},
        {"zero", [](RowsBuilder &b) { b.real(0.0); }, QStringLiteral("0")},
        {"negative zero", [](RowsBuilder &b) { b.real(-0.0); }, QStringLiteral("0")},
        {"decimal", [](RowsBuilder &b) { b.real(12.5); }, printfText(12.5)},
        {"negative decimal", [](RowsBuilder &b) { b.real(-1234.56); }, printfText(-1234.56)},
        {"more than 15 digits", [](RowsBuilder &b) { b.real(0.1 + 0.2); }, printfText(0.1 + 0.2)},
        {"a third", [](RowsBuilder &b) { b.real(1.0 / 3); }, printfText(1.0 / 3)},
        {"large", [](RowsBuilder &b) { b.real(1e20); }, printfText(1e20)},
        {"15 digits whole", [](RowsBuilder &b) { b.real(123456789012345.0); }, printfText(123456789012345.0)},
        {"small", [](RowsBuilder &b) { b.real(0.00001234); }, printfText(0.00001234)},
        {"just below 1e-4", [](RowsBuilder &b) { b.real(0.0000999); }, printfText(0.0000999)},
        {"subnormal", [](RowsBuilder &b) { b.real(kSubnormal); }, printfText(kSubnormal)},
        {"infinity", [](RowsBuilder &b) { b.real(std::numeric_limits<double>::infinity()); }, QStringLiteral("inf")},
        {"integer", [](RowsBuilder &b) { b.integer(-9007199254740993LL); }, QStringLiteral("-9007199254740993")},
        {"integer zero", [](RowsBuilder &b) { b.integer(0); }, QStringLiteral("0")},
        {"boolean", [](RowsBuilder &b) { b.boolean(true); }, QStringLiteral("True")},
    };
}

class FieldTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The field is defined as String even though the result column below is declared Float;
        // every expected text is the String field's reading.
        ds.AddField(FieldDef::string(QStringLiteral("v"), 40));
        ds.AddField(FieldDef::data(QStringLiteral("n"), FieldType::Integer));
        RowsBuilder b;
        for (const Cell &c : table) {
            b.beginRow();
            c.put(b);
            // The second column's 1 is what AnIntegerFieldReadsItsText reads back from row 0.
            b.integer(1);
            b.endRow();
        }
        ResultSet rs;
        rs.columns = {{QStringLiteral("v"), FieldType::Float}, {QStringLiteral("n"), FieldType::Integer}};
        rs.rows = b.finish();
        ds.OpenWith(rs);
    }

    // Declared before ds and filled before SetUp runs, so SetUp can walk it.
    const std::vector<Cell> table = cells();
    DataSet ds;
};

TEST_F(FieldTextTest, ReadsWhatTheFieldReadsBeforeAndAfterTheValueIsTaken)
{
    ASSERT_EQ(ds.RecordCount(), int(table.size()));
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass reads the cells in place; the second the values the
        // reads of the field itself (below) took from them.
        for (int row = 0; row < ds.RecordCount(); ++row) {
            const Cell &c = table[size_t(row)];
            const FieldText t = ds.TextViewAt(row, 0);
            EXPECT_EQ(t.isNull(), c.null) << c.name << " pass " << pass;
            EXPECT_EQ(t.toString(), c.text) << c.name << " pass " << pass;
            // Null cells and the two cells whose text comes out empty both report empty.
            EXPECT_EQ(t.isEmpty(), c.text.isEmpty()) << c.name;
            // The value itself is the field's stored form, a text.
            if (!c.null) {
                // Even numbers, integers and booleans come back as a QString value once stored in
                // this field.
                EXPECT_EQ(ds.ValueAt(row, 0).typeId(), QMetaType::QString) << c.name;
            }
            // A FieldText holds either UTF-8 bytes or a QString; whichever form it holds must
            // decode to the same text.
            if (t.isUtf8()) {
                EXPECT_EQ(QString::fromUtf8(t.utf8().data(), t.utf8().size()), c.text) << c.name;
            } else {
                EXPECT_EQ(t.string(), c.text) << c.name;
            }
        }
        for (int row = 0; row < ds.RecordCount(); ++row) {
            const Cell &c = table[size_t(row)];
            // Record numbers are 1-based, so row 0 is record 1.
            ASSERT_TRUE(ds.SetRecNo(row + 1));
            EXPECT_EQ(ds.FieldAt(0)->AsString(), c.text) << c.name;
            EXPECT_EQ(ds.FieldAt(0)->IsNull(), c.null) << c.name;
            EXPECT_EQ(ds.TextAt(row, 0), c.text) << c.name;
            EXPECT_EQ(ds.FieldAt(0)->Text().toString(), c.text) << c.name;
        }
    }
}

TEST_F(FieldTextTest, FollowsAnEditAndTheCurrentRecord)
{
    // Record 11 is row 10, the 12.5 cell, counting null as row 0.
    ASSERT_TRUE(ds.SetRecNo(11)); // the decimal, still in the cells
    EXPECT_EQ(ds.FieldAt(0)->Text().toString(), printfText(12.5));
    ds.Edit();
    ds.FieldAt(0)->SetAsString(QStringLiteral("ویرایش"));
    // The edit buffer is what the current row reads while editing.
    EXPECT_EQ(ds.FieldAt(0)->Text().toString(), QStringLiteral("ویرایش"));
    // While in Edit state, the positional read of the current row also sees the unposted edit
    // buffer.
    EXPECT_EQ(ds.TextViewAt(10, 0).toString(), QStringLiteral("ویرایش"));
    ds.Post();
    EXPECT_EQ(ds.TextViewAt(10, 0).toString(), QStringLiteral("ویرایش"));
    ds.Edit();
    ds.FieldAt(0)->Clear();
    ds.Post();
    EXPECT_TRUE(ds.TextViewAt(10, 0).isNull());
    // Out of range and closed: null.
    EXPECT_TRUE(ds.TextViewAt(-1, 0).isNull());
    // Column 5 does not exist, since the dataset has only two fields.
    EXPECT_TRUE(ds.TextViewAt(0, 5).isNull());
    ds.Close();
    EXPECT_TRUE(ds.TextViewAt(0, 0).isNull());
}

TEST_F(FieldTextTest, AnIntegerFieldReadsItsText)
{
    EXPECT_EQ(ds.TextViewAt(0, 1).toString(), QStringLiteral("1"));
    EXPECT_FALSE(ds.TextViewAt(0, 1).isNull());
}


// A number that reads back exactly is given as that number, and its text is
// still the field's text; checked against the C library's "%.15g" and strtod.
TEST(FieldTextNumber, ANumberGivenWithoutItsTextIsTheNumberItsTextReads)
{
    std::vector<double> values = {0.0, -0.0, 12.5, -1234.56, 40, 39.99, 0.0001, -0.0001, 0.00015, 999999999999999.0,
                                  123456789012345.0, 12345678901234.5, 1e15, 0.1 + 0.2, 1.0 / 3, 1e20, 0.00001234,
                                  0.0000999, kSubnormal, 1e300, -2.5e-7, 0.12345, 1234567890.1234,
                                  std::numeric_limits<double>::infinity(), std::nan("")};
    // Decimals as a server sends them, and doubles of every size.
    std::uint64_t seed = 88172645463325252ULL;
    // An xorshift64 step from a fixed seed, so every run draws the same values.
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 20000; ++i) {
        const double scale[] = {1, 10, 100, 1000, 10000, 100000};
        // Up to 15 decimal digits, scaled by 10^0 to 10^5 with a random sign. For example, digits
        // 1234567 with scale 100 give 12345.67.
        const auto digits = double(next() % 1000000000000000ULL);
        values.push_back((next() & 1 ? -1 : 1) * digits / scale[next() % 6]);
        double any;
        // Any 64-bit pattern read as a double, which covers NaN, infinities, subnormals and huge
        // exponents.
        const std::uint64_t bits = next();
        std::memcpy(&any, &bits, sizeof(any));
        values.push_back(any);
    }
    int exact = 0;
    for (const double d : values) {
        if (!FieldText::readsBackExactly(d))
            continue;
        ++exact;
        // Both zeros read "0", as in the table above.
        const QString text = d == 0 ? QStringLiteral("0") : printfText(d);
        ASSERT_FALSE(text.contains(QLatin1Char('e'))) << text.toStdString();
        const QByteArray latin = text.toLatin1();
        ASSERT_EQ(std::strtod(latin.constData(), nullptr), d == 0 ? 0.0 : d) << text.toStdString();
        const FieldText t = FieldText::fromNumber(d);
        ASSERT_TRUE(t.hasNumber());
        EXPECT_EQ(t.number(), std::strtod(latin.constData(), nullptr)) << text.toStdString();
        // fromNumber never keeps the sign of a negative zero.
        EXPECT_FALSE(std::signbit(t.number()) && t.number() == 0);
        EXPECT_FALSE(t.isEmpty());
        EXPECT_TRUE(t.isUtf8());
        // Copied before and after its digits are laid out.
        const FieldText before = t;
        ASSERT_EQ(QString::fromUtf8(t.utf8().data(), t.utf8().size()), text);
        const FieldText after = t;
        EXPECT_EQ(before.toString(), text);
        EXPECT_EQ(after.toString(), text);
    }
    // The usual decimals take the short way.
    EXPECT_GT(exact, 15000);
    // None of these read back exactly. 0.1 + 0.2 prints as "0.3", and a third loses digits past
    // 15. 1e20 prints as "1e+20" and 0.00001234 as "1.234e-05", both with exponents, and NaN has
    // no number text.
    for (const double d : {0.1 + 0.2, 1.0 / 3, 1e20, 0.00001234, kSubnormal, std::nan("")})
        EXPECT_FALSE(FieldText::readsBackExactly(d)) << d;
}

} // namespace
