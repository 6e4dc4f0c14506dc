// The older list file "Basket.qvl" in the XML form of the table component's
// saved file. Every document below is written by hand from that form: rows are
// elements carrying the field values as attributes or as child elements.
#include "client/screening/basketqvl.h"

#include "baskettestutil.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

using namespace baskettest;
using qdata::ColumnInfo;
using qdata::FieldType;

namespace {

// One document and the symbols it should give, in stored order; bytes is a QByteArray so UTF-16
// input with its zero bytes survives.
struct GoodCase
{
    const char *name;
    QByteArray bytes;
    const char *symbols; // the list in its stored order
};

class BasketQvlXml : public ::testing::TestWithParam<GoodCase>
{
};

TEST_P(BasketQvlXml, GivesTheListInItsStoredOrder)
{
    // parseQvl turns the bytes into a table, and qvlSymbols reads the symbol column from it,
    // setting ok when it finds one.
    const Basket::QvlResult r = Basket::parseQvl(GetParam().bytes);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    bool ok = false;
    EXPECT_EQ(Basket::qvlSymbols(r.table, &ok), list(GetParam().symbols));
    EXPECT_TRUE(ok);
}

// Encodes the text as UTF-16 little endian behind a byte order mark, so the parser has to pick the
// encoding from the mark.
QByteArray utf16Le(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// Fields are declared in a fields block and rows are prefixed elements with attribute names in
// several cases. The positions run 01, 02, 03 against a different row order, and url appears on
// one row without being declared.
const char kAttributes[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<table xmlns:z="urn:example:rows">
  <fields>
    <field name="namad" type="string" size="20"/>
    <field name="enabled" type="boolean"/>
    <field name="Field00" type="string" size="100"/>
  </fields>
  <rows>
    <z:row NAMAD="شپنا" field00="03" url="http://market.example/3"/>
    <z:row namad="فولاد" Field00="01" enabled="TRUE"/>
    <z:row Namad="خودرو" FIELD00="02"/>
  </rows>
</table>
)";

// Rows carry their values as child elements with names in mixed case; the entity must decode to a
// plain ampersand, and an empty url element is allowed.
const char kElements[] = R"(<DATA>
  <METADATA><FIELD>namad</FIELD><FIELD>Field00</FIELD></METADATA>
  <ROWDATA>
    <ROW><Namad>B&amp;C</Namad><Field00>02</Field00><url/></ROW>
    <ROW><NAMAD>A</NAMAD><FIELD00>01</FIELD00></ROW>
  </ROWDATA>
</DATA>
)";

// Positions sort as numbers, so 9 comes before 99 and 100. Rows without a readable position follow
// in document order, and empty or blank symbols are dropped. The declaration or byte order mark
// chooses the decoding, and an empty table with declared fields is still a list.
INSTANTIATE_TEST_SUITE_P(
    Documents, BasketQvlXml,
    ::testing::Values(
        GoodCase{"AttributesInAnyCaseOrderedByPosition", kAttributes, "فولاد خودرو شپنا"},
        GoodCase{"ChildElementsInAnyCase", kElements, "A B&C"},
        GoodCase{"WithoutPositionsTheDocumentOrderStands",
                 "<rows><row namad=\"C\"/><row namad=\"A\"/><row namad=\"B\"/></rows>", "C A B"},
        GoodCase{"PositionsAsNumbersNotText",
                 "<rows><r namad=\"X\" Field00=\"100\"/><r namad=\"Y\" Field00=\"99\"/><r namad=\"Z\" Field00=\"9\"/></rows>",
                 "Z Y X"},
        GoodCase{"UnreadablePositionsLastInDocumentOrder",
                 "<rows><r namad=\"N1\"/><r namad=\"B\" Field00=\"02\"/><r namad=\"N2\" Field00=\"x\"/>"
                 "<r namad=\"A\" Field00=\"01\"/></rows>",
                 "A B N1 N2"},
        GoodCase{"RowsWithoutSymbolLeftOut",
                 "<rows><r namad=\"\" Field00=\"01\"/><r namad=\"  \" Field00=\"02\"/><r namad=\"A\" Field00=\"03\"/></rows>",
                 "A"},
        GoodCase{"AByteOrderMarkAndCrLf", "\xEF\xBB\xBF<rows>\r\n<r namad=\"B\" Field00=\"2\"/>\r\n<r namad=\"A\" Field00=\"1\"/>\r\n</rows>\r\n",
                 "A B"},
        // "فولاد" and "كاوه" in the Arabic-script code page.
        GoodCase{"DeclaredInCodePage1256",
                 "<?xml version=\"1.0\" encoding=\"windows-1256\"?><rows><r namad=\"\xDD\xE6\xE1\xC7\xCF\" Field00=\"02\"/>"
                 "<r namad=\"\xDF\xC7\xE6\xE5\" Field00=\"01\"/></rows>",
                 "\u0643\u0627\u0648\u0647 \u0641\u0648\u0644\u0627\u062F"},
        GoodCase{"Utf16WithItsMark", utf16Le(QStringLiteral("<rows><r namad=\"وبملت\"/><r namad=\"شستا\"/></rows>")),
                 "وبملت شستا"},
        GoodCase{"AnEmptyTableStillDefinesItsFields",
                 "<table><fields><field name=\"namad\"/></fields><rows/></table>", ""}),
    [](const auto &info) { return std::string(info.param.name); });

struct BadCase
{
    const char *name;
    QByteArray bytes;
};

class BasketQvlUnreadable : public ::testing::TestWithParam<BadCase>
{
};

// Every refusal must come with a message and give a table with no rows.
TEST_P(BasketQvlUnreadable, IsRefusedWithAReason)
{
    const Basket::QvlResult r = Basket::parseQvl(GetParam().bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_TRUE(r.table.rows.isEmpty());
}

// The cases are no bytes at all, a binary header, mismatched tags, a document cut off inside an
// attribute, and a prefix with no namespace declared.
INSTANTIATE_TEST_SUITE_P(
    Files, BasketQvlUnreadable,
    ::testing::Values(BadCase{"Empty", ""},
                      // A compact, binary table: a header of bytes, no markup.
                      BadCase{"CompactForm", QByteArray("\x96\x19\xE0\xBD\x01\x00\x00\x00\x05namad\x01\x14", 16)},
                      BadCase{"NotWellFormed", "<rows><r namad=\"A\"></rows>"},
                      BadCase{"CutShort", "<rows><r namad=\"A\"/><r namad=\"B"},
                      BadCase{"UndeclaredPrefix", "<rows><z:row namad=\"A\"/></rows>"}),
    [](const auto &info) { return std::string(info.param.name); });

// A well-formed document with no symbol field parses, but qvlSymbols reports ok false so callers
// can tell it from an empty list.
TEST(BasketQvlSymbols, ADocumentWithoutTheSymbolFieldIsNotAList)
{
    const Basket::QvlResult r = Basket::parseQvl("<?xml version=\"1.0\"?><settings><colour value=\"red\"/></settings>");
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    bool ok = true;
    EXPECT_TRUE(Basket::qvlSymbols(r.table, &ok).isEmpty());
    EXPECT_FALSE(ok);
}

// Fields other than the symbol are kept as text, and an attribute not declared in the fields block
// still gets its own column.
TEST(BasketQvlSymbols, TheOtherFieldsComeAlongAsText)
{
    const Basket::QvlResult r = Basket::parseQvl(kAttributes);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Finds a column by name without regard to case, giving -1 when none matches.
    const auto column = [&r](const char *name) {
        for (qsizetype i = 0; i < r.table.columns.size(); ++i)
            if (r.table.columns.at(i).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    ASSERT_GE(column("url"), 0);
    ASSERT_GE(column("enabled"), 0);
    ASSERT_EQ(r.table.rows.size(), 3);
    // The rows stay in document order here: row 0 is the first element, not the first by position.
    EXPECT_EQ(r.table.rows[0][column("url")].toString(), QStringLiteral("http://market.example/3"));
    // A row without a value for a column holds a null variant there.
    EXPECT_TRUE(r.table.rows[1][column("url")].isNull());
    EXPECT_EQ(r.table.rows[1][column("enabled")].toString(), QStringLiteral("TRUE"));
}

} // namespace
