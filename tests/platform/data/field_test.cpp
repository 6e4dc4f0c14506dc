/*
 * Tests Field value conversion and field lookup in DataSet. Two parameterized tables drive
 * one-field datasets: one stores a value and reads it through every typed accessor, and the other
 * writes through SetValue and checks what is stored or that EConvertError is raised. The named
 * tests then check case-insensitive lookup with repeated names, the FieldByName error, unique
 * declared names, reads on a closed dataset, writes outside edit or insert, and that the typed
 * setters store exactly what SetValue stores.
 */
#include "datatestutil.h"

#include "common/errors.h"
#include "platform/data/dataset.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace qdata;
using namespace qdatatest;

namespace {

// One stored value read through every typed accessor; nullopt means the read
// raises EConvertError.
struct ReadCase
{
    const char *label;
    FieldType type;
    QVariant value;
    QString asString;
    std::optional<qint64> asLargeInt;
    std::optional<int> asInteger;
    std::optional<double> asFloat;
    std::optional<bool> asBoolean;
};

class FieldReads : public ::testing::TestWithParam<ReadCase>
{
};

// Each case posts one record holding the value, so the reads see the form SetValue converted it to
// for the field type, not the written QVariant.
TEST_P(FieldReads, ConvertLikeTheClassicLayer)
{
    const ReadCase &c = GetParam();
    DataSet ds;
    ds.AddField(FieldDef::data(QStringLiteral("v"), c.type));
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("v")->SetValue(c.value);
    ds.Post();
    const Field *f = ds.FieldByName("v");

    EXPECT_EQ(f->AsString(), c.asString);
    if (c.asLargeInt)
        EXPECT_EQ(f->AsLargeInt(), *c.asLargeInt);
    else
        EXPECT_THROW(f->AsLargeInt(), EConvertError);
    if (c.asInteger)
        EXPECT_EQ(f->AsInteger(), *c.asInteger);
    else
        EXPECT_THROW(f->AsInteger(), EConvertError);
    if (c.asFloat)
        EXPECT_DOUBLE_EQ(f->AsFloat(), *c.asFloat);
    else
        EXPECT_THROW(f->AsFloat(), EConvertError);
    if (c.asBoolean)
        EXPECT_EQ(f->AsBoolean(), *c.asBoolean);
    else
        EXPECT_THROW(f->AsBoolean(), EConvertError);
}

// kNull is an invalid QVariant, written as a null value.
const QVariant kNull;
const auto S = FieldType::String;

// Text numbers may carry blanks or a plus sign, but not grouping, a second sign, non-ASCII digits
// or nan; decimal and exponent text read only as float. Text reads as boolean when numeric, with
// nonzero true, or as the words true and false in any case. Null reads as empty text, zero and
// false without raising. Integer reads of floats round half to even in these cases (2.5 gives 2,
// 3.5 gives 4). 0.1 + 0.2 shows as 0.3, and 5e9 fits AsLargeInt but not AsInteger.
INSTANTIATE_TEST_SUITE_P(
    Values, FieldReads,
    ::testing::Values(
        ReadCase{"text_number", S, QStringLiteral("12"), QStringLiteral("12"), 12, 12, 12.0, true},
        ReadCase{"text_blanks", S, QStringLiteral(" 12 "), QStringLiteral(" 12 "), 12, 12, 12.0, true},
        ReadCase{"text_negative", S, QStringLiteral("-7"), QStringLiteral("-7"), -7, -7, -7.0, true},
        ReadCase{"text_word", S, QStringLiteral("abc"), QStringLiteral("abc"), {}, {}, {}, {}},
        ReadCase{"text_empty", S, QStringLiteral(""), QStringLiteral(""), {}, {}, {}, {}},
        ReadCase{"text_decimal", S, QStringLiteral("12.5"), QStringLiteral("12.5"), {}, {}, 12.5, true},
        ReadCase{"text_exponent", S, QStringLiteral("1e3"), QStringLiteral("1e3"), {}, {}, 1000.0, true},
        ReadCase{"text_grouped", S, QStringLiteral("1,000"), QStringLiteral("1,000"), {}, {}, {}, {}},
        ReadCase{"text_two_signs", S, QStringLiteral("+-1"), QStringLiteral("+-1"), {}, {}, {}, {}},
        ReadCase{"text_plus", S, QStringLiteral("+5"), QStringLiteral("+5"), 5, 5, 5.0, true},
        ReadCase{"text_persian_digits", S, QString::fromUtf8("۱۲"), QString::fromUtf8("۱۲"), {}, {}, {}, {}},
        ReadCase{"text_nan", S, QStringLiteral("nan"), QStringLiteral("nan"), {}, {}, {}, {}},
        ReadCase{"text_beyond_int", S, QStringLiteral("5000000000"), QStringLiteral("5000000000"), 5000000000LL,
                 {}, 5e9, true},
        ReadCase{"text_true", S, QStringLiteral("True"), QStringLiteral("True"), {}, {}, {}, true},
        ReadCase{"text_false", S, QStringLiteral("false"), QStringLiteral("false"), {}, {}, {}, false},
        ReadCase{"text_zero", S, QStringLiteral("0"), QStringLiteral("0"), 0, 0, 0.0, false},
        ReadCase{"null_text", S, kNull, QString(), 0, 0, 0.0, false},
        ReadCase{"null_integer", FieldType::Integer, kNull, QString(), 0, 0, 0.0, false},
        ReadCase{"integer", FieldType::Integer, qint64(42), QStringLiteral("42"), 42, 42, 42.0, true},
        ReadCase{"largeint", FieldType::LargeInt, qint64(-9000000000LL), QStringLiteral("-9000000000"),
                 -9000000000LL, {}, -9e9, true},
        ReadCase{"float_half_down", FieldType::Float, 2.5, QStringLiteral("2.5"), 2, 2, 2.5, true},
        ReadCase{"float_half_up", FieldType::Float, 3.5, QStringLiteral("3.5"), 4, 4, 3.5, true},
        ReadCase{"float_fifteen_digits", FieldType::Float, 0.1 + 0.2, QStringLiteral("0.3"), 0, 0, 0.1 + 0.2, true},
        ReadCase{"float_zero", FieldType::Float, 0.0, QStringLiteral("0"), 0, 0, 0.0, false},
        ReadCase{"boolean", FieldType::Boolean, true, QStringLiteral("True"), 1, 1, 1.0, true},
        ReadCase{"datetime", FieldType::DateTime, 45000.5, QStringLiteral("2023/03/15 12:00:00"), 45000, 45000,
                 45000.5, true}),
    [](const auto &info) { return std::string(info.param.label); });

// Writes convert to the field's type.
struct WriteCase
{
    const char *label;
    FieldType type;
    QVariant written;
    QVariant stored;      // what Value() gives back; invalid QVariant for null
    // When set, SetValue must raise EConvertError and leave the field null.
    bool raises;
};

class FieldWrites : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(FieldWrites, StoreInTheFieldType)
{
    const WriteCase &c = GetParam();
    DataSet ds;
    ds.AddField(FieldDef::data(QStringLiteral("v"), c.type));
    ds.CreateDataSet();
    ds.Append();
    Field *f = ds.FieldByName("v");
    // A rejected write leaves the appended record's field null, so nothing of the bad value is
    // kept.
    if (c.raises) {
        EXPECT_THROW(f->SetValue(c.written), EConvertError);
        EXPECT_TRUE(f->IsNull());
        return;
    }
    f->SetValue(c.written);
    ds.Post();
    EXPECT_EQ(f->IsNull(), c.stored.isNull());
    EXPECT_EQ(f->Value(), c.stored);
    // The stored QVariant type is compared too, so text written to an Integer field must come back
    // as qint64, not as int or text.
    if (!c.stored.isNull()) {
        EXPECT_EQ(f->Value().typeId(), c.stored.typeId());
    }
}

// Empty text clears a numeric field to null but stays an empty string in a text field. 3000000000
// raises for Integer since it is beyond int, and an int written to LargeInt comes back as qint64.
INSTANTIATE_TEST_SUITE_P(
    Values, FieldWrites,
    ::testing::Values(
        WriteCase{"text_to_integer", FieldType::Integer, QStringLiteral("12"), qint64(12), false},
        WriteCase{"empty_text_clears_integer", FieldType::Integer, QStringLiteral(""), QVariant(), false},
        WriteCase{"word_to_integer", FieldType::Integer, QStringLiteral("x"), QVariant(), true},
        WriteCase{"beyond_int_to_integer", FieldType::Integer, QStringLiteral("3000000000"), QVariant(), true},
        WriteCase{"int_to_text", FieldType::String, 7, QStringLiteral("7"), false},
        WriteCase{"empty_text_stays_text", FieldType::String, QStringLiteral(""), QStringLiteral(""), false},
        WriteCase{"text_to_float", FieldType::Float, QStringLiteral("2.25"), 2.25, false},
        WriteCase{"text_to_boolean", FieldType::Boolean, QStringLiteral("true"), true, false},
        WriteCase{"int_to_largeint", FieldType::LargeInt, 5, qint64(5), false}),
    [](const auto &info) { return std::string(info.param.label); });

// Names are found regardless of case; a result may carry a column twice.
TEST(FieldNames, FoundRegardlessOfCaseAndDuplicatesKept)
{
    DataSet ds(QStringLiteral("companyCTbl"));
    ds.OpenWith(result({col("namad"), col("Name"), col("NAMAD")}, {{QStringLiteral("a"), QStringLiteral("n"),
                                                                    QStringLiteral("b")}}));
    // Result columns are kept even when names differ only in case, so there are three fields.
    // Every spelling of namad finds the first one, index 0, and FieldAt reaches the third by
    // position.
    ASSERT_EQ(ds.FieldCount(), 3);
    for (const char *name : {"namad", "NAMAD", "Namad", "nAmAd"})
        EXPECT_EQ(ds.FieldByName(name)->Index(), 0) << name;
    EXPECT_EQ(ds.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("n"));
    EXPECT_EQ(ds.FieldAt(0)->AsString(), QStringLiteral("a"));
    EXPECT_EQ(ds.FieldAt(2)->AsString(), QStringLiteral("b"));
    EXPECT_EQ(ds.FindField("missing"), nullptr);
    // FieldByName raises DataSetError with FieldNotFound and a message naming the quoted field and
    // the dataset, where FindField returns nullptr instead.
    try {
        ds.FieldByName("missing");
        FAIL() << "FieldByName did not raise";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.code(), DataError::FieldNotFound);
        EXPECT_TRUE(e.message().contains(QStringLiteral("'missing'"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("companyCTbl"))) << e.message().toStdString();
    }
}

// Every way a name reaches FieldByName, on a wide result with repeated names.
TEST(FieldNames, EveryStringKindFindsTheFirstFieldOfAName)
{
    ResultSet rs;
    // Columns Col0 to Col119 come first, then col7 again at 120 and a non-ASCII name at 121. Every
    // lookup kind must return the first field of a name, so COL7 gives 7, not 120.
    for (int i = 0; i < 120; ++i)
        rs.columns.append(col(QStringLiteral("Col%1").arg(i).toUtf8().constData()));
    rs.columns.append(col("col7"));                 // a second field of an existing name
    rs.columns.append(col("\xc3\x89tat"));           // non-ASCII: "Etat" with an acute E
    DataSet ds;
    ds.OpenWith(rs);
    ASSERT_EQ(ds.FieldCount(), 122);
    for (int i = 0; i < 120; ++i) {
        const QString lower = QStringLiteral("col%1").arg(i);
        const QByteArray upper = lower.toUpper().toLatin1();
        ASSERT_EQ(ds.FieldIndex(lower), i);
        ASSERT_EQ(ds.FieldIndex(upper.constData()), i);
        ASSERT_EQ(ds.FieldIndex(QLatin1String(upper)), i);
    }
    EXPECT_EQ(ds.FieldIndex(u"COL7"), 7);
    // A UTF-8 char pointer is case-folded beyond ASCII: lowercase é followed by TAT finds the name
    // at 121.
    EXPECT_EQ(ds.FieldIndex("\xc3\xa9TAT"), 121);      // UTF-8, folded
    EXPECT_EQ(ds.FieldIndex(QString::fromUtf8("\xc3\xa9tat")), 121);
    // A prefix, a longer name and the empty name all miss with -1.
    EXPECT_EQ(ds.FieldIndex("col"), -1);
    EXPECT_EQ(ds.FieldIndex("col1200"), -1);
    EXPECT_EQ(ds.FieldIndex(""), -1);
}

TEST(FieldNames, DeclaredNamesAreUniqueRegardlessOfCase)
{
    DataSet ds;
    ds.AddField(FieldDef::string(QStringLiteral("namad"), 20));
    // Unlike result columns, declared fields must be unique regardless of case; the refused
    // AddField leaves the count at 1.
    EXPECT_THROW(ds.AddField(FieldDef::string(QStringLiteral("NAMAD"), 20)), DataSetError);
    EXPECT_EQ(ds.FieldCount(), 1);
}

TEST(FieldAccess, ReadOnAClosedDatasetRaises)
{
    DataSet ds;
    Field *f = ds.AddField(FieldDef::string(QStringLiteral("namad"), 20));
    // Before CreateDataSet there is nothing to read, so reads raise DataSetError.
    EXPECT_THROW(f->AsString(), DataSetError);
    ds.CreateDataSet();
    EXPECT_TRUE(f->IsNull()); // open and empty: no record, reads null
    EXPECT_EQ(f->AsString(), QString());
}

TEST(FieldAccess, WritesNeedEditOrInsert)
{
    DataSet ds;
    Field *f = ds.AddField(FieldDef::string(QStringLiteral("namad"), 20));
    ds.CreateDataSet();
    ds.AppendRecord({QStringLiteral("a")});
    // After AppendRecord the dataset is back in browse state, so a write raises NotEditing and the
    // stored a is kept.
    try {
        f->SetAsString(QStringLiteral("b"));
        FAIL() << "write in browse state did not raise";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.code(), DataError::NotEditing);
    }
    EXPECT_EQ(f->AsString(), QStringLiteral("a"));
}

} // namespace

namespace {

// The typed setters store what SetValue stores for the same value, in every
// field type (the text and float setters skip the conversion where the value
// already has the field's form).
TEST(FieldTypedWrites, StoreWhatSetValueStores)
{
    const std::vector<FieldType> types = {FieldType::String, FieldType::Integer, FieldType::LargeInt,
                                          FieldType::Float, FieldType::Boolean, FieldType::DateTime};
    // Null and empty QString are both included, along with blank, numeric, decimal, word and
    // non-ASCII text, so each field type sees accepted and rejected input.
    const QStringList texts = {QString(), QStringLiteral(""), QStringLiteral(" "), QStringLiteral("12"),
                               QStringLiteral("2.5"), QStringLiteral("x"), QString::fromUtf8("کیان")};
    // Negative zero, infinity and the 45000.5 used for DateTime above are the edge floats.
    const std::vector<double> reals = {0.0, -0.0, 1.5, -2.25, 45000.5, std::numeric_limits<double>::infinity()};
    for (FieldType type : types) {
        DataSet ds;
        ds.AddField(FieldDef::data(QStringLiteral("a"), type));
        ds.AddField(FieldDef::data(QStringLiteral("b"), type));
        ds.CreateDataSet();
        Field *a = ds.FieldByName("a");
        Field *b = ds.FieldByName("b");
        // Writes a through the typed setter and b through SetValue on one appended record,
        // catching EConvertError from each separately so the record still posts. It then compares
        // whether each raised, nullness, stored type and text.
        const auto same = [&](const auto &set, const QVariant &value, const QString &what) {
            ds.Append();
            bool raisedA = false, raisedB = false;
            try {
                set(a);
            } catch (const EConvertError &) {
                raisedA = true;
            }
            try {
                b->SetValue(value);
            } catch (const EConvertError &) {
                raisedB = true;
            }
            ds.Post();
            EXPECT_EQ(raisedA, raisedB) << what.toStdString();
            EXPECT_EQ(a->IsNull(), b->IsNull()) << what.toStdString();
            EXPECT_EQ(a->Value().typeId(), b->Value().typeId()) << what.toStdString();
            EXPECT_EQ(a->AsString(), b->AsString()) << what.toStdString();
        };
        for (const QString &t : texts)
            same([&t](Field *f) { f->SetAsString(t); }, QVariant(t), QStringLiteral("text '%1' into type %2").arg(t).arg(int(type)));
        for (double d : reals)
            same([d](Field *f) { f->SetAsFloat(d); }, QVariant(d), QStringLiteral("float %1 into type %2").arg(d).arg(int(type)));
    }
}

} // namespace
