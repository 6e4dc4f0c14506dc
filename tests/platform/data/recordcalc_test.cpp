/*
 * Tests the per-record calculation a dataset runs when it opens, and the forChunks helper that
 * splits a count of items into ranges. The RecordCalcs fixture builds a dataset with a text field
 * holding numbers, an integer field and three calculated fields. Its calculation() is handed to
 * SetOnCalcRecord; OpenWith then asks for the function once per open and runs it on every record
 * through RecordCalc. A throwing or refused write surfaces from OpenWith as a DataSetError and
 * leaves the dataset closed. Other tests check that typed writes match SetValue, that lookups
 * resolve inside the pass, and that SetOnCalcFields takes precedence.
 */
#include "datatestutil.h"

#include "common/errors.h"
#include "platform/data/dataset.h"
#include "platform/data/parallelchunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

using namespace qdata;
using namespace qdatatest;

namespace {

// Enough rows for the calculation to be split over several threads.
constexpr int kRows = 1000;

// Picks one of five prefixes by i % 5 and appends i, so no two symbols are equal. For example, i =
// 7 gives names[2] + "7" = "abad7". When i % 5 == 4 the prefix is a null QString, so the symbol is
// just the digits, such as "4" or "9".
QString symbolOf(int i)
{
    // Persian letters and digits, some repeated, one Latin.
    static const QString names[] = {QStringLiteral("فولاد"), QStringLiteral("شپنا"), QStringLiteral("abad"),
                                    QStringLiteral("وبملت۱"), QString()};
    return names[i % 5] + QString::number(i);
}

double priceOf(int i)
{
    // Every seventh row takes the negative branch, so the price text includes minus signs and the
    // fraction .125. For example, i = 14 gives -0.125 * 14 = -1.75. For i = 0 this branch gives
    // -0.0.
    return i % 7 == 0 ? -0.125 * i : 1.1 * i + 0.01;
}

ResultSet manyRows()
{
    QList<QVariantList> rows;
    for (int i = 0; i < kRows; ++i) {
        // The rows with i % 97 == 5 are 5, 102, 199 and so on up to 975, which makes 11 rows.
        // These rows get a null symbol, so the calculation's Clear branch and the empty label
        // prefix are both exercised.
        const QVariant symbol = i % 97 == 5 ? QVariant() : QVariant(symbolOf(i));
        rows.append({symbol, priceOf(i), i});
    }
    // The price column is Float here, but the fixture's "price" field is a text field, so every
    // number is stored as its text. The "n" column holds i, which is one less than the record's
    // RecNo.
    return result({col("namad"), col("price", FieldType::Float), col("n", FieldType::Integer)}, rows);
}

// A dataset with a text field that holds numbers (as the screening's DECIMAL
// columns), and calculated fields of three types.
class RecordCalcs : public ::testing::Test
{
protected:
    // The pointers returned by AddField for the three calculated fields are kept so the
    // calculation can write to them without a lookup by name on each record.
    void SetUp() override
    {
        ds.AddField(FieldDef::string(QStringLiteral("namad"), 40));
        ds.AddField(FieldDef::string(QStringLiteral("price"), 20));
        ds.AddField(FieldDef::data(QStringLiteral("n"), FieldType::Integer));
        label = ds.AddField(FieldDef::internalCalc(QStringLiteral("label"), FieldType::String, 60));
        twice = ds.AddField(FieldDef::internalCalc(QStringLiteral("twice"), FieldType::Float));
        length = ds.AddField(FieldDef::calculated(QStringLiteral("length"), FieldType::Integer));
    }

    // The calculation: the label joins the symbol, the price's text and the
    // record's number; twice is the price read as a number times two; length
    // is the symbol's length (none for no symbol).
    RecordCalcFunction calculation(DataSet &d)
    {
        // Counts how often the dataset asks for the function. The open test expects exactly one
        // request per open, so the field lookups below happen once per pass, not once per record.
        ++passes;
        const Field *namad = d.FieldByName("namad");
        const Field *price = d.FieldByName("price");
        // The closure is shared by every record of the pass. It only reads the captured pointers,
        // and its one counter is atomic, so the pass can be split across threads.
        return [this, namad, price](RecordCalc &rec) {
            calls.fetch_add(1);
            const QString symbol = rec.Text(*namad).toString();
            const QString text = rec.Text(*price).toString();
            // RecNo is 1-based, so the label for row i ends in i + 1, which is what the open test
            // expects.
            rec.SetValue(*label, symbol + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(rec.RecNo()));
            // Reads the text field's value and parses it as a number. For example, a stored "3.31"
            // becomes 6.62.
            rec.SetValue(*twice, rec.Value(*price).toDouble() * 2);
            // The test checks for a null text rather than an empty string, so a record with no
            // symbol gets a cleared length instead of 0.
            if (rec.Text(*namad).isNull())
                rec.Clear(*length);
            else
                rec.SetValue(*length, qint64(symbol.size()));
        };
    }

    DataSet ds;
    Field *label = nullptr;
    Field *twice = nullptr;
    // Set in SetUp. Tests that define their own calculation reuse label through this pointer.
    Field *length = nullptr;
    int passes = 0;
    // This counter is atomic because records of one pass may be calculated at the same time.
    std::atomic<int> calls{0};
};

} // namespace

// Checks that each item of a range set is run exactly once, in non-empty ranges no longer than the
// chunk.
TEST(ForChunks, EveryItemRunsOnceInRangesOfAtMostTheChunk)
{
    struct Case
    {
        std::size_t count;
        std::size_t chunk;
        int helpers;
    };
    // The cases cover an empty count, a single item, an exact chunk and one item over it. They
    // also cover zero helpers, a chunk of 0 (treated as 1 by the check below) and more helpers
    // than chunks (500 items in chunks of 7 with 64 helpers).
    const Case cases[] = {{0, 8, 3}, {1, 8, 3}, {8, 8, 3}, {9, 8, 3}, {1000, 32, 3}, {1000, 32, 0},
                          {1001, 1, 7}, {64, 0, 2}, {500, 7, 64}};
    for (const Case &c : cases) {
        // One atomic counter per item, so the counts stay correct if ranges run at the same time.
        std::vector<std::atomic<int>> seen(c.count);
        std::atomic<bool> oversized{false};
        forChunks(c.count, c.chunk, c.helpers, [&](std::size_t begin, std::size_t end) {
            // Flags any range that is empty, runs past the count, or is longer than the chunk. A
            // chunk of 0 is measured against 1.
            if (begin >= end || end > c.count || end - begin > std::max<std::size_t>(c.chunk, 1))
                oversized = true;
            // The loop is clamped to count so that a bad range is only flagged and never indexes
            // past seen.
            for (std::size_t i = begin; i < end && i < c.count; ++i)
                seen[i].fetch_add(1);
        });
        EXPECT_FALSE(oversized) << c.count << " in " << c.chunk;
        for (std::size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(seen[i].load(), 1) << "item " << i << " of " << c.count << " in chunks of " << c.chunk;
    }
}

// Opens three times in a row to show that each open recomputes every record from its own values
// with a single request for the function.
TEST_F(RecordCalcs, EveryRecordGetsItsOwnValuesOncePerOpen)
{
    ds.SetOnCalcRecord([this](DataSet &d) { return calculation(d); });
    for (int open = 0; open < 3; ++open) {
        // Both counters are reset so each open is counted on its own.
        passes = 0;
        calls = 0;
        ds.OpenWith(manyRows());
        ASSERT_EQ(ds.RecordCount(), kRows);
        EXPECT_EQ(passes, 1);
        EXPECT_EQ(calls.load(), kRows);
        const int labelField = ds.FieldIndex("label");
        const int twiceField = ds.FieldIndex("twice");
        const int lengthField = ds.FieldIndex("length");
        for (int i = 0; i < kRows; ++i) {
            const bool noSymbol = i % 97 == 5;
            const QString symbol = noSymbol ? QString() : symbolOf(i);
            // A number in a text field reads as Qt's 15-digit text of it.
            const QString price = QString::number(priceOf(i), 'g', 15);
            ASSERT_EQ(ds.TextAt(i, labelField), symbol + QLatin1Char('|') + price + QLatin1Char('|') + QString::number(i + 1))
                << "record " << i + 1;
            // The expected value is parsed back from the same 15-digit text the field holds, so
            // any rounding in that text appears on both sides.
            ASSERT_DOUBLE_EQ(ds.ValueAt(i, twiceField).toDouble(), price.toDouble() * 2) << "record " << i + 1;
            if (noSymbol)
                ASSERT_TRUE(ds.ValueAt(i, lengthField).isNull()) << "record " << i + 1;
            else
                ASSERT_EQ(ds.ValueAt(i, lengthField).toInt(), symbol.size()) << "record " << i + 1;
        }
        // Closing between opens makes the next OpenWith start with fresh records.
        ds.Close();
    }
}

// Two failing records are far enough apart to fall in different ranges. The error must still name
// the one that comes first in record order.
TEST_F(RecordCalcs, TheFirstFailingRecordIsReportedAndTheDatasetCloses)
{
    // Two records fail, far apart (in different ranges of the pass).
    ds.SetOnCalcRecord([](DataSet &d) {
        const Field *n = d.FieldByName("n");
        return RecordCalcFunction([n](RecordCalc &rec) {
            // n is the row index i, so n = 41 is record 42 and n = 900 is record 901.
            const int value = rec.Value(*n).toInt();
            if (value == 900 || value == 41)
                throw QuarvelError(QStringLiteral("no price for %1").arg(value));
        });
    });
    try {
        ds.OpenWith(manyRows());
        FAIL() << "open did not raise";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.code(), DataError::CalcFailed);
        // Record 42 is named even if the range holding record 901 finishes first.
        EXPECT_TRUE(e.message().contains(QStringLiteral("record 42"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("no price for 41"))) << e.message().toStdString();
    }
    // After the failure the dataset is closed and holds no records.
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(RecordCalcs, WritesGoOnlyToCalculatedFieldsOfTheSameDataset)
{
    DataSet other;
    // This field is named "label" like the fixture's own, so the refusal has to come from which
    // dataset owns the field, not from its name.
    Field *foreign = other.AddField(FieldDef::internalCalc(QStringLiteral("label"), FieldType::String, 60));
    struct Case
    {
        const char *what;
        std::function<void(RecordCalc &)> write;
        const char *says;
    };
    // Each case writes on the first record. The expected text is a piece of the refusal message: a
    // data field outside edit mode, a field of another dataset, or text that the Float field twice
    // cannot convert.
    const Case cases[] = {
        {"a data field", [this](RecordCalc &rec) { rec.SetValue(*ds.FieldByName("namad"), QStringLiteral("x")); },
         "not in edit or insert mode"},
        {"another dataset's field", [foreign](RecordCalc &rec) { rec.SetValue(*foreign, QStringLiteral("x")); },
         "not a field of this dataset"},
        {"a text no number field takes", [this](RecordCalc &rec) { rec.SetValue(*twice, QStringLiteral("twelve")); },
         "'twelve'"},
    };
    for (const Case &c : cases) {
        // c is captured by reference. It stays valid because the open that runs the write finishes
        // within the same loop iteration.
        ds.SetOnCalcRecord([&c](DataSet &) { return RecordCalcFunction(c.write); });
        try {
            ds.OpenWith(manyRows());
            ADD_FAILURE() << c.what << ": open did not raise";
        } catch (const DataSetError &e) {
            EXPECT_EQ(e.code(), DataError::CalcFailed) << c.what;
            // The write fails on the first record, so the error names record 1.
            EXPECT_TRUE(e.message().contains(QStringLiteral("record 1 failed"))) << c.what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.says))) << c.what << ": " << e.message().toStdString();
        }
        EXPECT_FALSE(ds.Active()) << c.what;
    }
}

TEST_F(RecordCalcs, LookupFieldsReadInEveryRecord)
{
    DataSet companies;
    QList<QVariantList> rows;
    // Only even i get a company, so odd rows and null-symbol rows find no match.
    for (int i = 0; i < kRows; i += 2)
        rows.append({symbolOf(i), QStringLiteral("url-%1").arg(i)});
    companies.OpenWith(result({col("namad"), col("eng_url")}, rows));
    // The lookup field matches this dataset's namad against the companies' namad and returns
    // eng_url.
    ds.AddField(FieldDef::lookup(QStringLiteral("url_look"), FieldType::String, 200, QStringLiteral("namad"),
                                 &companies, QStringLiteral("namad"), QStringLiteral("eng_url")));
    ds.SetOnCalcRecord([this](DataSet &d) {
        const Field *url = d.FieldByName("url_look");
        return RecordCalcFunction([this, url](RecordCalc &rec) { rec.SetValue(*label, rec.Text(*url).toString()); });
    });
    ds.OpenWith(manyRows());
    const int labelField = ds.FieldIndex("label");
    for (int i = 0; i < kRows; ++i) {
        // For example, row 4 reads "url-4", row 3 reads an empty text, and row 102 (even, but with
        // a null symbol) also reads an empty text.
        const QString expected = i % 2 == 0 && i % 97 != 5 ? QStringLiteral("url-%1").arg(i) : QString();
        ASSERT_EQ(ds.TextAt(i, labelField), expected) << "record " << i + 1;
    }
}

TEST_F(RecordCalcs, TheCalculationEventGoesFirstAndPostCalculatesTheRecord)
{
    // Both a record calculation and a fields event are set. The event runs and the record
    // calculation is never requested (passes stays 0).
    ds.SetOnCalcRecord([this](DataSet &d) { return calculation(d); });
    int events = 0;
    ds.SetOnCalcFields([&events](DataSet &d) {
        ++events;
        d.FieldByName("label")->SetAsString(QStringLiteral("event"));
    });
    // The price column is untyped here, so "1.5" arrives as text.
    ds.OpenWith(result({col("namad"), col("price"), col("n", FieldType::Integer)}, {{QStringLiteral("a"), QStringLiteral("1.5"), 1}}));
    EXPECT_EQ(events, 1);
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(column(ds, "label"), list("event"));

    // Without the event the record calculation runs, also for an edited record.
    ds.SetOnCalcFields(nullptr);
    ds.OpenWith(result({col("namad"), col("price"), col("n", FieldType::Integer)}, {{QStringLiteral("a"), QStringLiteral("1.5"), 1}}));
    EXPECT_EQ(column(ds, "label"), list("a|1.5|1"));
    // Posting an edited record recalculates it. "bcd" has length 3 and "-2" doubles to -4, while
    // RecNo stays 1.
    ds.Edit();
    ds.FieldByName("namad")->SetAsString(QStringLiteral("bcd"));
    ds.FieldByName("price")->SetAsString(QStringLiteral("-2"));
    ds.Post();
    EXPECT_EQ(column(ds, "label"), list("bcd|-2|1"));
    EXPECT_EQ(column(ds, "twice"), list("-4"));
    EXPECT_EQ(column(ds, "length"), list("3"));
}

// The typed writes store what SetValue stores for the same value: the value
// itself in a field of its form, the conversion in any other field.
TEST(RecordCalcWrites, TypedWritesStoreWhatSetValueStores)
{
    // Each write below is tried against each of the six field types, for 72 combinations.
    const FieldType types[] = {FieldType::String, FieldType::Integer, FieldType::LargeInt,
                               FieldType::Float,  FieldType::DateTime, FieldType::Boolean};
    struct Write
    {
        const char *what;
        std::function<void(RecordCalc &, const Field &)> typed;
        QVariant value;
    };
    // Each builder pairs a typed write with the QVariant that SetValue is given for the same
    // value.
    const auto text = [](QString s) {
        return Write{"text", [s](RecordCalc &rec, const Field &f) { rec.SetAsString(f, s); }, QVariant(s)};
    };
    const auto real = [](double d) {
        return Write{"number", [d](RecordCalc &rec, const Field &f) { rec.SetAsFloat(f, d); }, QVariant(d)};
    };
    const auto whole = [](qint64 n) {
        return Write{"integer", [n](RecordCalc &rec, const Field &f) { rec.SetAsInteger(f, n); }, QVariant(n)};
    };
    // The writes include a null text, a padded " 7 ", -0.0 and 2^40, which exceeds the 32-bit
    // range.
    const Write writes[] = {text(QStringLiteral("12")), text(QString()), text(QStringLiteral(" 7 ")),
                            text(QStringLiteral("1")), real(2.5), real(-0.0), real(-12.75), real(1),
                            whole(0), whole(-1), whole(4500), whole(qint64(1) << 40)};
    for (const FieldType type : types) {
        for (const Write &w : writes) {
            const QString where = QStringLiteral("%1 into type %2 (%3)").arg(QLatin1String(w.what)).arg(int(type))
                                      .arg(w.value.toString());
            // The same value through SetValue and through the typed write, or
            // the same failure.
            DataSet ds;
            ds.AddField(FieldDef::data(QStringLiteral("n"), FieldType::Integer));
            // The typed and plain fields share a type and a size, so any difference comes from the
            // write path alone.
            Field *typed = ds.AddField(FieldDef::internalCalc(QStringLiteral("typed"), type, 40));
            Field *plain = ds.AddField(FieldDef::internalCalc(QStringLiteral("plain"), type, 40));
            std::optional<QString> typedFailure;
            std::optional<QString> plainFailure;
            // Every capture is by reference. OpenWith runs the calculation on its one record
            // before these locals go out of scope.
            ds.SetOnCalcRecord([&](DataSet &) {
                return RecordCalcFunction([&](RecordCalc &rec) {
                    // The two writes are caught separately, so a failure in one still lets the
                    // other run and record its own failure.
                    try {
                        w.typed(rec, *typed);
                    } catch (const std::exception &e) {
                        typedFailure = QString::fromUtf8(e.what());
                    }
                    try {
                        rec.SetValue(*plain, w.value);
                    } catch (const std::exception &e) {
                        plainFailure = QString::fromUtf8(e.what());
                    }
                });
            });
            ds.OpenWith(result({col("n", FieldType::Integer)}, {{1}}));
            // Both writes must fail, or succeed, together. A failure must carry the same message
            // text.
            EXPECT_EQ(typedFailure, plainFailure) << where.toStdString();
            const QVariant a = ds.FieldByName("typed")->Value();
            const QVariant b = ds.FieldByName("plain")->Value();
            EXPECT_EQ(a.typeId(), b.typeId()) << where.toStdString();
            EXPECT_EQ(a, b) << where.toStdString();
            EXPECT_EQ(a.isNull(), b.isNull()) << where.toStdString();
            // Values are compared only after a write that succeeded, and only for text and Float
            // fields, where the expected value can be worked out here.
            if (!plainFailure && (type == FieldType::String || type == FieldType::Float)) {
                // What the field holds, worked out here: the text for a text
                // field, the number for a number field.
                if (type == FieldType::String) {
                    // For example, real(2.5) written to a text field must read back as "2.5".
                    EXPECT_EQ(a.toString(), w.value.toString()) << where.toStdString();
                } else if (w.value.typeId() != QMetaType::QString) {
                    EXPECT_EQ(a.toDouble(), w.value.toDouble()) << where.toStdString();
                }
            }
        }
    }
}

// A typed write keeps SetValue's refusals: data fields, lookup fields and
// another dataset's fields.
TEST(RecordCalcWrites, TypedWritesRefuseWhatSetValueRefuses)
{
    DataSet other;
    Field *foreign = other.AddField(FieldDef::internalCalc(QStringLiteral("label"), FieldType::String, 60));
    DataSet marks;
    // This dataset serves as the source for the "tick" lookup field defined in each case's
    // dataset.
    marks.OpenWith(result({col("namad"), col("mark")}, {{QStringLiteral("a"), QStringLiteral("+")}}));
    struct Case
    {
        const char *what;
        std::function<void(RecordCalc &, DataSet &)> write;
        const char *says;
    };
    const Case cases[] = {
        {"a text into a data field", [](RecordCalc &rec, DataSet &d) { rec.SetAsString(*d.FieldByName("namad"), QStringLiteral("x")); },
         "not in edit or insert mode"},
        {"a number into a data field", [](RecordCalc &rec, DataSet &d) { rec.SetAsFloat(*d.FieldByName("price"), 1.5); },
         "not in edit or insert mode"},
        {"an integer into a data field", [](RecordCalc &rec, DataSet &d) { rec.SetAsInteger(*d.FieldByName("n"), 3); },
         "not in edit or insert mode"},
        {"a text into another dataset's field", [foreign](RecordCalc &rec, DataSet &) { rec.SetAsString(*foreign, QStringLiteral("x")); },
         "not a field of this dataset"},
        {"a text into a lookup field", [](RecordCalc &rec, DataSet &d) { rec.SetAsString(*d.FieldByName("tick"), QStringLiteral("x")); },
         "cannot be modified"},
    };
    // A fresh dataset per case means a refusal in one case cannot leave state behind for the next.
    for (const Case &c : cases) {
        DataSet ds;
        ds.AddField(FieldDef::string(QStringLiteral("namad"), 40));
        ds.AddField(FieldDef::data(QStringLiteral("price"), FieldType::Float));
        ds.AddField(FieldDef::data(QStringLiteral("n"), FieldType::Integer));
        ds.AddField(FieldDef::internalCalc(QStringLiteral("label"), FieldType::String, 60));
        ds.AddField(FieldDef::lookup(QStringLiteral("tick"), FieldType::String, 15, QStringLiteral("namad"), &marks,
                                     QStringLiteral("namad"), QStringLiteral("mark")));
        // d is the dataset passed to the function request, so each write targets that dataset's
        // own fields.
        ds.SetOnCalcRecord([&c](DataSet &d) {
            return RecordCalcFunction([&c, &d](RecordCalc &rec) { c.write(rec, d); });
        });
        try {
            ds.OpenWith(result({col("namad"), col("price", FieldType::Float), col("n", FieldType::Integer)},
                               {{QStringLiteral("a"), 1.5, 1}}));
            ADD_FAILURE() << c.what << ": open did not raise";
        } catch (const DataSetError &e) {
            // Only the message is checked, because these refusals can come with more than one
            // error code.
            EXPECT_TRUE(e.message().contains(QLatin1String(c.says))) << c.what << ": " << e.message().toStdString();
        }
        EXPECT_FALSE(ds.Active()) << c.what;
    }
}
