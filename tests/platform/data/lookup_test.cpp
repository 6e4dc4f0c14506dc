/*
 * Tests lookup fields, whose value comes from matching this record's key field against a key field
 * of another DataSet and reading a result field there. The fixture gives the screening dataset a
 * "namad" field and a lookup url_look into companies by namad, returning eng_url; each test opens
 * companies itself. The tests check that a missing match or null key reads null. They check that
 * the values follow the source's opening, closing, reloading, filter, master link and index order,
 * that keys compare across types, and that a lookup can be read in the calculation event but not
 * written or indexed. A last test builds a watch list joining two sources.
 */
#include "datatestutil.h"

#include "platform/data/dataset.h"

#include <gtest/gtest.h>

using namespace qdata;
using namespace qdatatest;

namespace {

// A one-character text the marks' calculation writes for a tick of "1"; the basket must read it
// back through its lookup.
const QString kTick(QChar(0xA0));

ResultSet companyRows()
{
    // Three companies: abad and zob are steel, bmel is a bank.
    return result({col("namad"), col("name"), col("eng_url"), col("industry")},
                  {{QStringLiteral("abad"), QStringLiteral("Abad Co"), QStringLiteral("u-abad"), QStringLiteral("steel")},
                   {QStringLiteral("bmel"), QStringLiteral("Bank Mellat"), QStringLiteral("u-bmel"), QStringLiteral("bank")},
                   {QStringLiteral("zob"), QStringLiteral("Zob Ahan"), QStringLiteral("u-zob"), QStringLiteral("steel")}});
}

// The screening dataset looks up the company list by symbol.
class Lookups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        screening.AddField(FieldDef::string(QStringLiteral("namad"), 31));
        // Arguments as used here: field name, type, size, this dataset's key field, the source
        // dataset, its key field and the field returned.
        screening.AddField(FieldDef::lookup(QStringLiteral("url_look"), FieldType::String, 200, QStringLiteral("namad"),
                                            &companies, QStringLiteral("namad"), QStringLiteral("eng_url")));
    }
    void openScreening()
    {
        // Four keys: zob and abad match, none has no match and the last is null.
        screening.OpenWith(result({col("namad")}, {{QStringLiteral("zob")}, {QStringLiteral("none")},
                                                   {QStringLiteral("abad")}, {QVariant()}}));
    }
    // "<null>" marks a null value in the column helper's output, as the expectations show.
    QStringList urls() { return column(screening, "url_look"); }

    // Declared before screening so it is built before, and destroyed after, the dataset whose
    // lookup points at it.
    DataSet companies{QStringLiteral("companyCTbl")};
    DataSet screening{QStringLiteral("TessavarClientDataSet")};
};

TEST_F(Lookups, ResolvedAgainstAnOpenLookupDataset)
{
    companies.OpenWith(companyRows());
    openScreening();
    EXPECT_EQ(urls(), list("u-zob <null> u-abad <null>")); // no match and a null key give null
    // Field names are found regardless of case.
    EXPECT_EQ(screening.FieldByName("URL_LOOK")->Kind(), FieldKind::Lookup);
}

TEST_F(Lookups, EmptyWhileTheLookupDatasetIsClosedAndLiveOnceItOpens)
{
    openScreening();
    // With the source closed every lookup is null. Opening or closing the source changes the
    // values without reopening screening.
    EXPECT_EQ(urls(), list("<null> <null> <null> <null>"));
    companies.OpenWith(companyRows());
    EXPECT_EQ(urls(), list("u-zob <null> u-abad <null>"));
    companies.Close();
    EXPECT_EQ(urls(), list("<null> <null> <null> <null>"));
}

TEST_F(Lookups, FollowTheLookupDatasetsCurrentData)
{
    companies.OpenWith(companyRows());
    openScreening();
    EXPECT_EQ(urls().first(), QStringLiteral("u-zob"));
    // The reloaded source has only zob, with a new url, so abad no longer matches.
    companies.OpenWith(result({col("namad"), col("eng_url")}, {{QStringLiteral("zob"), QStringLiteral("new-zob")}}));
    EXPECT_EQ(urls(), list("new-zob <null> <null> <null>"));
}

TEST_F(Lookups, SeeOnlyTheLookupDatasetsView)
{
    companies.OpenWith(companyRows());
    openScreening();
    companies.SetOnFilterRecord([](DataSet &d) { return d.FieldByName("namad")->AsString() == QLatin1String("abad"); });
    companies.SetFiltered(true);
    EXPECT_EQ(urls(), list("<null> <null> u-abad <null>"));
    companies.SetFiltered(false);
    EXPECT_EQ(urls(), list("u-zob <null> u-abad <null>"));

    // A master link on the company list hides the other industries too.
    DataSet industries;
    industries.OpenWith(result({col("name")}, {{QStringLiteral("steel")}}));
    // The master link limits companies to rows whose industry equals the current industries name,
    // steel here.
    companies.SetMasterSource(&industries);
    companies.SetDetailFields(QStringLiteral("industry"));
    companies.SetMasterFields(QStringLiteral("name"));
    screening.First();
    EXPECT_EQ(urls(), list("u-zob <null> u-abad <null>"));
    // Only bmel is a bank and screening has no bmel key, so every lookup turns null.
    industries.OpenWith(result({col("name")}, {{QStringLiteral("bank")}}));
    EXPECT_EQ(urls(), list("<null> <null> <null> <null>"));
    companies.SetMasterFields(QString());
    EXPECT_EQ(urls(), list("u-zob <null> u-abad <null>"));
}

TEST_F(Lookups, TheFirstMatchInTheLookupViewsOrderWins)
{
    // Two rows share the key zob; in arrival order "first" is found first.
    companies.OpenWith(result({col("namad"), col("eng_url"), col("rank", FieldType::Integer)},
                              {{QStringLiteral("zob"), QStringLiteral("first"), 2},
                               {QStringLiteral("zob"), QStringLiteral("second"), 1}}));
    openScreening();
    EXPECT_EQ(urls().first(), QStringLiteral("first"));
    // Ordering by rank puts rank 1, "second", ahead, and the lookup follows.
    companies.SetIndexFieldNames(QStringLiteral("rank"));
    EXPECT_EQ(urls().first(), QStringLiteral("second"));
}

TEST_F(Lookups, KeysMatchAcrossTypes)
{
    DataSet codes;
    codes.OpenWith(result({col("code", FieldType::Integer), col("label")}, {{5, QStringLiteral("five")}}));
    DataSet rows;
    rows.AddField(FieldDef::string(QStringLiteral("code"), 5));
    rows.AddField(FieldDef::lookup(QStringLiteral("label"), FieldType::String, 10, QStringLiteral("code"), &codes,
                                   QStringLiteral("code"), QStringLiteral("label")));
    // The text "5" matches the integer 5 but "05" does not, so keys are not matched by numeric
    // value.
    rows.OpenWith(result({col("code")}, {{QStringLiteral("5")}, {QStringLiteral("05")}}));
    EXPECT_EQ(column(rows, "label"), list("five <null>"));
}

TEST_F(Lookups, ReadableInTheCalculationEventButNeverWritable)
{
    companies.OpenWith(companyRows());
    // Fields can only be added while the dataset is closed.
    screening.Close();
    screening.AddField(FieldDef::calculated(QStringLiteral("has_url"), FieldType::Boolean));
    screening.SetOnCalcFields([](DataSet &d) {
        d.FieldByName("has_url")->SetAsBoolean(!d.FieldByName("url_look")->IsNull());
    });
    openScreening();
    // has_url is true exactly for the rows whose key matched, zob and abad.
    EXPECT_EQ(column(screening, "has_url"), list("True False True False"));
    EXPECT_THROW(screening.SetIndexFieldNames(QStringLiteral("url_look")), DataSetError);
    // Clearing read-only still leaves the lookup field unwritable.
    screening.SetReadOnly(false);
    EXPECT_THROW(screening.FieldByName("url_look")->SetAsString(QStringLiteral("x")), DataSetError);
}

TEST_F(Lookups, ALookupSourceChangeIsAnnouncedToTheDependentsViews)
{
    companies.OpenWith(companyRows());
    openScreening();
    int values = 0;
    // Counts valuesChanged on the dependent dataset, not on the source.
    QObject::connect(&screening, &DataSet::valuesChanged, [&values] { ++values; });
    companies.SetOnFilterRecord([](DataSet &) { return false; });
    companies.SetFiltered(true);
    // Filtering the source announces one change to screening, and closing it a second.
    EXPECT_EQ(values, 1);
    companies.Close();
    EXPECT_EQ(values, 2);
}

// The watch list: an in-memory table whose lookup fields are added at run time
// before it opens, joining it to the company list and the screening marks.
TEST(WatchList, LookupsAddedAtRunTimeJoinBothSources)
{
    DataSet companies(QStringLiteral("companyCTbl"));
    companies.OpenWith(companyRows());
    DataSet marks(QStringLiteral("TessavarClientDataSet"));
    marks.AddField(FieldDef::string(QStringLiteral("namad"), 31));
    marks.AddField(FieldDef::string(QStringLiteral("ttm_tick"), 2));
    marks.AddField(FieldDef::internalCalc(QStringLiteral("ttm_tick_calc"), FieldType::String, 20));
    marks.SetOnCalcFields([](DataSet &d) {
        // Writes the tick only when ttm_tick is "1"; otherwise an empty, non-null text.
        d.FieldByName("ttm_tick_calc")->SetAsString(d.FieldByName("ttm_tick")->AsString() == QLatin1String("1") ? kTick : QString());
    });
    marks.OpenWith(result({col("namad"), col("ttm_tick")}, {{QStringLiteral("abad"), QStringLiteral("1")},
                                                            {QStringLiteral("bmel"), QStringLiteral("0")}}));

    DataSet basket(QStringLiteral("myBasketVirTbl"));
    basket.AddField(FieldDef::string(QStringLiteral("namad"), 20));
    basket.AddField(FieldDef::data(QStringLiteral("enabled"), FieldType::Boolean));
    basket.AddField(FieldDef::string(QStringLiteral("url"), 200));
    for (int i = 0; i < 10; ++i)
        basket.AddField(FieldDef::string(QStringLiteral("Field0%1").arg(i), 100));
    basket.AddField(FieldDef::lookup(QStringLiteral("Name"), FieldType::String, 60, QStringLiteral("namad"), &companies,
                                     QStringLiteral("namad"), QStringLiteral("name")));
    // The returned field is itself a calculated field of marks, filled by its calculation event.
    basket.AddField(FieldDef::lookup(QStringLiteral("TtmTick"), FieldType::String, 15, QStringLiteral("namad"), &marks,
                                     QStringLiteral("namad"), QStringLiteral("ttm_tick_calc")));
    // Opens with no result set, giving an empty in-memory table.
    basket.Open();
    for (const char *s : {"bmel", "abad", "ghost"})
        basket.AppendRecord({QString::fromUtf8(s), true});

    EXPECT_EQ(column(basket, "name"), (QStringList{QStringLiteral("Bank Mellat"), QStringLiteral("Abad Co"),
                                                   QStringLiteral("<null>")}));
    // bmel's tick is "0", so its calculated text is empty but not null; ghost matches nothing and
    // reads null.
    EXPECT_EQ(column(basket, "ttmtick"), (QStringList{QString(), kTick, QStringLiteral("<null>")}));

    // The marks show what the screening dataset holds now.
    marks.OpenWith(result({col("namad"), col("ttm_tick")}, {{QStringLiteral("bmel"), QStringLiteral("1")}}));
    // After marks reload, bmel ticks and abad is gone from the source, so abad reads null.
    EXPECT_EQ(column(basket, "TTMtick"), (QStringList{kTick, QStringLiteral("<null>"), QStringLiteral("<null>")}));
}

} // namespace
