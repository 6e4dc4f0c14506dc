#include "platform/remote/datasetjsonwriter.h"
#include "platform/remote/datasetreader.h"
#include "platform/remote/replydecoder.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <system_error>

using qdata::CellKind;
using qdata::FieldType;
using qremote::Error;
using qremote::ReplyDecoder;
using qremote::Value;

namespace {

// A reply of one dataset with the given fields and rows (JSON text as it stands).
std::string reply(const std::string &fields, const std::string &rows)
{
    return "{\"result\":{\"fields\":" + fields + ",\"rows\":" + rows + "}}";
}

const std::string kFields = "[{\"name\":\"s\",\"type\":\"string\",\"size\":10},{\"name\":\"i\",\"type\":\"integer\"},"
                            "{\"name\":\"f\",\"type\":\"float\",\"size\":0},{\"name\":\"b\",\"type\":\"boolean\"},"
                            "{\"name\":\"l\",\"type\":\"largeint\"},{\"name\":\"d\",\"type\":\"datetime\"}]";

// Both results hold the same columns and cells, compared cell by cell with
// their kinds, text bytes and exact numbers.
void expectSameCells(const qdata::ResultSet &a, const qdata::ResultSet &b, const std::string &what)
{
    ASSERT_EQ(a.columns.size(), b.columns.size()) << what;
    for (qsizetype c = 0; c < a.columns.size(); ++c) {
        EXPECT_EQ(a.columns[c].name, b.columns[c].name) << what;
        EXPECT_EQ(a.columns[c].type, b.columns[c].type) << what;
        EXPECT_EQ(a.columns[c].size, b.columns[c].size) << what;
    }
    ASSERT_EQ(a.rows.size(), b.rows.size()) << what;
    for (qsizetype r = 0; r < a.rows.size(); ++r) {
        ASSERT_EQ(a.rows.width(r), b.rows.width(r)) << what;
        for (qsizetype c = 0; c < a.rows.width(r); ++c) {
            const std::string at = what + " row " + std::to_string(r) + " column " + std::to_string(c);
            ASSERT_EQ(a.rows.kind(r, c), b.rows.kind(r, c)) << at;
            EXPECT_EQ(a.rows.text(r, c).toByteArray(), b.rows.text(r, c).toByteArray()) << at;
            EXPECT_EQ(a.rows.integer(r, c), b.rows.integer(r, c)) << at;
            const double x = a.rows.real(r, c), y = b.rows.real(r, c);
            EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << at << ": " << x << " vs " << y;
        }
    }
}

struct Outcome
{
    bool ok = false;
    qdata::ResultSet rs;
    Error error;
};

Outcome viaDecode(std::string body, bool general)
{
    ReplyDecoder d;
    Outcome o;
    Value v;
    o.ok = general ? d.decodeGeneral(body, 200, &v, &o.error) : d.decode(body, 200, &v, &o.error);
    if (o.ok && v.type() == Value::Type::Dataset)
        o.rs = v.takeDataset();
    return o;
}

// Bytes placed so that their last one is the last readable byte before a
// page that may not be touched: a read past their end faults at once, where a
// reply in a std::string would read its terminator or spare room unseen.
class GuardedBytes
{
public:
    explicit GuardedBytes(size_t capacity)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        m_length = (capacity + page - 1) / page * page + page;
        void *base = mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            return;
        m_base = static_cast<char *>(base);
        m_guard = m_base + m_length - page;
        if (mprotect(m_guard, page, PROT_NONE) != 0) {
            munmap(m_base, m_length);
            m_base = nullptr;
        }
    }
    ~GuardedBytes()
    {
        if (m_base)
            munmap(m_base, m_length);
    }
    GuardedBytes(const GuardedBytes &) = delete;
    GuardedBytes &operator=(const GuardedBytes &) = delete;

    bool ready() const { return m_base != nullptr; }
    // A copy of `bytes` ending at the guard page (it must fit the capacity).
    std::string_view hold(std::string_view bytes)
    {
        char *at = m_guard - bytes.size();
        std::memcpy(at, bytes.data(), bytes.size());
        return {at, bytes.size()};
    }

private:
    char *m_base = nullptr;
    char *m_guard = nullptr;
    size_t m_length = 0;
};

} // namespace

// The one-pass reader against simdjson's document (the general reader) on a
// table of awkward replies: where the one-pass reader takes a reply, both give
// the same cells; where it declines, decode() still gives what the general
// reader gives, errors included.
TEST(DatasetReader, AgreesWithTheGeneralReader)
{
    struct Case
    {
        const char *what;
        std::string body;
        bool onePass; // the server's own shape: the one-pass reader must take it
    };
    const Case cases[] = {
        {"escapes", reply(kFields, "[[\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\",1,2.5,true,3,45000.25]]"), true},
        {"\\u sequences", reply(kFields, "[[\"\\u0041\\u00e9\\u0641\\u06cc\\u200c\\u0000x\",0,0,false,0,0]]"), true},
        {"surrogate pair", reply(kFields, "[[\"\\ud83d\\ude00 \\uD834\\uDD1E\",0,0,false,0,0]]"), true},
        {"empty texts and nulls", reply(kFields, "[[\"\",null,null,null,null,null],[null,null,null,null,null,null]]"), true},
        {"Persian text",
         reply(kFields, "[[\"\xD9\x81\xD9\x88\xD9\x84\xD8\xA7\xD8\xAF \xDB\x8C\xDA\xA9 \xE2\x80\x8C\xD8\xAA\xD8\xB3\xD8\xAA\",1,1,true,1,1]]"),
         true},
        {"big and negative numbers",
         reply(kFields, "[[\"x\",-9223372036854775808,-1.7976931348623157e308,true,9223372036854775807,-0.5],"
                        "[\"y\",-0,4.9e-324,false,-1,1e-7]]"),
         true},
        {"exponents", reply(kFields, "[[\"e\",1e3,1E+2,true,2e-3,-1.5E-300]]"), true},
        {"numbers in a text column, texts in number columns",
         reply(kFields, "[[12,\"7\",\"x\",\"true\",\"\",\"1402/01/01\"],[-3.25,1,2,3,4,5],[1e2,0,0,0,0,0]]"), true},
        {"integers past the signed range",
         reply(kFields, "[[18446744073709551615,9223372036854775808,18446744073709551615,9223372036854775808,"
                        "18446744073709551615,9223372036854775808]]"),
         true},
        {"booleans in every column", reply(kFields, "[[true,false,true,false,true,false]]"), true},
        {"white space everywhere",
         " {\n \"result\" : {\r\n\"fields\" :[ {\"type\" : \"string\" , \"name\":\"a\" } ] ,\t\"rows\" : [ [ \"v\" ] , [ null ] ] } } \n",
         true},
        {"no rows", reply(kFields, "[]"), true},
        {"type names in other cases",
         reply("[{\"name\":\"s\",\"type\":\"STRING\"},{\"name\":\"i\",\"type\":\"Integer\"},"
               "{\"name\":\"l\",\"type\":\"largeInt\"},{\"name\":\"f\",\"type\":\"FLOAT\"},"
               "{\"name\":\"b\",\"type\":\"Boolean\"},{\"name\":\"d\",\"type\":\"DateTime\"}]",
               "[[\"x\",1,2,2.5,true,45000.25]]"),
         true},
        {"no fields", reply("[]", "[[],[]]"), true},
        {"field without size or type", reply("[{\"name\":\"x\"}]", "[[1],[\"t\"]]"), true},
        {"long text", reply("[{\"name\":\"x\",\"type\":\"string\"}]", "[[\"" + std::string(5000, 'a') + "\\n" + std::string(3000, 'b') + "\"]]"), true},
        // Shapes the one-pass reader leaves to the general reader.
        {"rows before fields", "{\"result\":{\"rows\":[[1]],\"fields\":[{\"name\":\"a\",\"type\":\"integer\"}]}}", false},
        {"more members", "{\"result\":{\"fields\":[{\"name\":\"a\",\"type\":\"integer\",\"x\":1}],\"rows\":[[1]]},\"n\":1}", false},
        {"integer past the unsigned range", reply(kFields, "[[\"a\",123456789012345678901234,0,true,0,0]]"), false},
        {"number past the double range", reply(kFields, "[[\"a\",1,1e400,true,0,0]]"), false},
        {"a value that is an array", reply(kFields, "[[[1],1,1,true,1,1]]"), false},
        {"lone high surrogate", reply(kFields, "[[\"\\ud83d\",1,1,true,1,1]]"), false},
        {"lone low surrogate", reply(kFields, "[[\"\\ude00x\",1,1,true,1,1]]"), false},
        {"a row too short", reply(kFields, "[[\"a\",1]]"), false},
        {"a row too long", reply(kFields, "[[\"a\",1,1,true,1,1,1]]"), false},
        {"unknown type", reply("[{\"name\":\"a\",\"type\":\"blob\"}]", "[]"), false},
        {"control character in a text", reply(kFields, "[[\"a\tb\",1,1,true,1,1]]"), false},
        {"invalid UTF-8", reply(kFields, "[[\"a\xFF\",1,1,true,1,1]]"), false},
        {"leading zero", reply(kFields, "[[\"a\",01,1,true,1,1]]"), false},
        {"cut reply", reply(kFields, "[[\"a\",1,1,true,1,1]]").substr(0, 120), false},
        {"text after the reply", reply(kFields, "[]") + "x", false},
    };
    for (const Case &c : cases) {
        qdata::ResultSet onePass;
        const bool taken = qremote::readDatasetReply(c.body, &onePass);
        EXPECT_EQ(taken, c.onePass) << c.what;
        const Outcome general = viaDecode(c.body, true);
        const Outcome decoded = viaDecode(c.body, false);
        ASSERT_EQ(decoded.ok, general.ok) << c.what;
        if (taken) {
            ASSERT_TRUE(general.ok) << c.what << ": " << general.error.message.toStdString();
            expectSameCells(onePass, general.rs, c.what);
        }
        if (general.ok) {
            expectSameCells(decoded.rs, general.rs, c.what);
        } else {
            EXPECT_EQ(decoded.error.kind, general.error.kind) << c.what;
            EXPECT_EQ(decoded.error.message, general.error.message) << c.what;
        }
    }
}

// Values read back as written down here, not as either reader gives them.
TEST(DatasetReader, ReadsAwkwardValuesExactly)
{
    const std::string body = reply(
        kFields,
        "[[\"\\ud83d\\ude00\\u0641\\\"\",-9223372036854775808,-1.5e-300,true,9223372036854775807,45000.25],"
        "[\"\",null,1E+2,false,-0,null],"
        "[18446744073709551615,7,-0.0,true,1,2]]");
    qdata::ResultSet rs;
    ASSERT_TRUE(qremote::readDatasetReply(body, &rs));
    ASSERT_EQ(rs.rows.size(), 3);
    EXPECT_EQ(rs.rows.text(0, 0).toByteArray(), QByteArray("\xF0\x9F\x98\x80\xD9\x81\""));
    EXPECT_EQ(rs.rows.value(0, 0).toString(), QString::fromUtf16(u"\U0001F600\u0641\""));
    EXPECT_EQ(rs.rows.integer(0, 1), std::numeric_limits<qint64>::min());
    EXPECT_EQ(rs.rows.real(0, 2), -1.5e-300);
    EXPECT_EQ(rs.rows.kind(0, 3), CellKind::Bool);
    EXPECT_EQ(rs.rows.integer(0, 4), std::numeric_limits<qint64>::max());
    EXPECT_EQ(rs.rows.real(0, 5), 45000.25);
    EXPECT_EQ(rs.rows.kind(1, 0), CellKind::Text);
    EXPECT_TRUE(rs.rows.text(1, 0).isEmpty());
    EXPECT_FALSE(rs.rows.value(1, 0).isNull());
    EXPECT_EQ(rs.rows.kind(1, 1), CellKind::Null);
    EXPECT_TRUE(rs.rows.value(1, 1).isNull());
    EXPECT_EQ(rs.rows.kind(1, 2), CellKind::Real);
    EXPECT_EQ(rs.rows.real(1, 2), 100.0);
    EXPECT_EQ(rs.rows.kind(1, 4), CellKind::Integer);
    EXPECT_EQ(rs.rows.integer(1, 4), 0);
    EXPECT_EQ(rs.rows.text(2, 0).toByteArray(), QByteArray("18446744073709551615"));
    EXPECT_TRUE(std::signbit(rs.rows.real(2, 2)));
    EXPECT_EQ(rs.columns.at(0).size, 10);
    EXPECT_EQ(rs.columns.at(5).type, FieldType::DateTime);
}

// What the server's writer writes, the one-pass reader takes back intact.
TEST(DatasetReader, ReadsWhatTheWriterWrites)
{
    qdata::ResultSet rs;
    rs.columns = {{QStringLiteral("namad"), FieldType::String, 30}, {QStringLiteral("n"), FieldType::LargeInt, 0},
                  {QStringLiteral("x"), FieldType::Float, 0}};
    const QStringList texts = {QStringLiteral("فولاد"), QString(), QStringLiteral("a\"b\\c\r\n\t\x01"),
                               QStringLiteral("\U0001F600 ی‌ک"), QString(300, QChar(u'ش'))};
    const double numbers[] = {0.1, -1e-300, 1.7976931348623157e308, 5e-324, 123456.789};
    for (int i = 0; i < 5; ++i)
        rs.rows.append({texts[i], qint64(-7) * i * 1000000000000LL, numbers[i]});
    std::string body("{\"result\":");
    qremote::DatasetJsonWriter::write(body, rs);
    body.push_back('}');
    qdata::ResultSet got;
    ASSERT_TRUE(qremote::readDatasetReply(body, &got)) << body;
    ASSERT_EQ(got.rows.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(got.rows.value(i, 0).toString(), texts[i]) << i;
        EXPECT_EQ(got.rows.integer(i, 1), qint64(-7) * i * 1000000000000LL) << i;
        const double x = got.rows.real(i, 2);
        EXPECT_EQ(std::memcmp(&x, &numbers[i], sizeof x), 0) << i << ": " << x;
    }
}

// A text's end is found wherever its first quote, backslash or control
// character stands, also when the next cell follows within the same eight
// bytes: each text reads back as the bytes written down here.
TEST(DatasetReader, FindsEachTextsEndWhereverItStands)
{
    struct Special
    {
        std::string json; // as it stands in the reply
        std::string text; // what it reads as
    };
    const Special specials[] = {
        {"\\\"", "\""}, {"\\\\", "\\"}, {"\\n", "\n"}, {"\\u0001", "\x01"}, {"\\u001f", "\x1f"},
        {"\xD9\x86", "\xD9\x86"}, {"~", "~"}, {"", ""},
    };
    const std::string fields = "[{\"name\":\"a\",\"type\":\"string\"},{\"name\":\"b\",\"type\":\"string\"},"
                               "{\"name\":\"c\",\"type\":\"integer\"}]";
    for (const Special &sp : specials) {
        for (size_t length = 0; length <= 20; ++length) {
            for (size_t at = 0; at <= length; ++at) {
                const std::string before(at, 'a'), after(length - at, 'b');
                const std::string rows = "[[\"" + before + sp.json + after + "\",\"x" + sp.json + "\",7],[\"" + after
                                         + "\",\"" + before + "\",8]]";
                qdata::ResultSet rs;
                ASSERT_TRUE(qremote::readDatasetReply(reply(fields, rows), &rs)) << rows;
                ASSERT_EQ(rs.rows.size(), 2) << rows;
                EXPECT_EQ(rs.rows.text(0, 0).toByteArray().toStdString(), before + sp.text + after) << rows;
                EXPECT_EQ(rs.rows.text(0, 1).toByteArray().toStdString(), "x" + sp.text) << rows;
                EXPECT_EQ(rs.rows.integer(0, 2), 7) << rows;
                EXPECT_EQ(rs.rows.text(1, 0).toByteArray().toStdString(), after) << rows;
                EXPECT_EQ(rs.rows.text(1, 1).toByteArray().toStdString(), before) << rows;
                EXPECT_EQ(rs.rows.integer(1, 2), 8) << rows;
            }
        }
    }
    // A quote cut off at the end of the reply is no text.
    qdata::ResultSet rs;
    EXPECT_FALSE(qremote::readDatasetReply("{\"result\":{\"fields\":[{\"name\":\"a\"}],\"rows\":[[\"abcdefghij", &rs));
}

// Decimal literals read as the standard library reads them, bit for bit:
// those with few digits and decimals by one exact division, the others
// (too many digits or decimals, exponents) by the general conversion.
TEST(DatasetReader, ReadsDecimalsAsTheStandardLibraryDoes)
{
    const char *literals[] = {
        "14.54", "-0.00", "0.0", "-0.5", "0.1", "0.30000000000000004", "123.4567890123456789", "999999999999999.9",
        "9007199254740992.0", "9007199254740993.0", "900719925474099.35", "12345678901234567890.5",
        "1.0000000000000000000001", "0.0000000000000000000001", "0.00000000000000000000001",
        "-12345678901234567890.0123456789", "4.35", "1e2", "-1.5E-7", "2.5e+300", "100000000000000000000.5", "7.0000000000000000000000",
    };
    std::string rows = "[";
    for (const char *literal : literals)
        rows += std::string(rows.size() > 1 ? "," : "") + "[" + literal + "]";
    rows += "]";
    qdata::ResultSet rs;
    ASSERT_TRUE(qremote::readDatasetReply(reply("[{\"name\":\"x\",\"type\":\"float\"}]", rows), &rs)) << rows;
    ASSERT_EQ(rs.rows.size(), qsizetype(std::size(literals)));
    for (qsizetype r = 0; r < rs.rows.size(); ++r) {
        const char *literal = literals[r];
        double want = 0;
        const auto [end, ec] = std::from_chars(literal, literal + std::strlen(literal), want);
        ASSERT_EQ(ec, std::errc()) << literal;
        const double got = rs.rows.real(r, 0);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << literal << ": " << got << " vs " << want;
    }
}

// Integer literals of every length read as the standard library reads them,
// those past 18 digits too; a leading zero is no number.
TEST(DatasetReader, ReadsIntegersAsTheStandardLibraryDoes)
{
    const char *literals[] = {
        "0", "-0", "7", "-7", "10", "123456789012345678", "-123456789012345678", "999999999999999999",
        "-999999999999999999", "1234567890123456789", "-1234567890123456789", "9223372036854775807",
        "-9223372036854775808",
    };
    const std::string fields = "[{\"name\":\"i\",\"type\":\"largeint\"},{\"name\":\"j\",\"type\":\"integer\"}]";
    std::string rows = "[";
    for (const char *literal : literals)
        rows += std::string(rows.size() > 1 ? "," : "") + "[" + literal + "," + literal + "]";
    rows += "]";
    qdata::ResultSet rs;
    ASSERT_TRUE(qremote::readDatasetReply(reply(fields, rows), &rs)) << rows;
    ASSERT_EQ(rs.rows.size(), qsizetype(std::size(literals)));
    for (qsizetype r = 0; r < rs.rows.size(); ++r) {
        const char *literal = literals[r];
        qint64 want = 0;
        const auto [end, ec] = std::from_chars(literal, literal + std::strlen(literal), want);
        ASSERT_EQ(ec, std::errc()) << literal;
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(rs.rows.kind(r, c), CellKind::Integer) << literal;
            EXPECT_EQ(rs.rows.integer(r, c), want) << literal;
        }
    }
    for (const char *bad : {"00", "-01", "012345678901234567"}) {
        qdata::ResultSet none;
        EXPECT_FALSE(qremote::readDatasetReply(reply(fields, std::string("[[1,") + bad + "]]"), &none)) << bad;
    }
}

// The field types as the server writes them and in any other case.
TEST(DatasetReader, ReadsFieldTypesInAnyCase)
{
    const std::pair<const char *, FieldType> spellings[] = {
        {"string", FieldType::String},     {"STRING", FieldType::String},     {"integer", FieldType::Integer},
        {"Integer", FieldType::Integer},   {"largeint", FieldType::LargeInt}, {"LargeInt", FieldType::LargeInt},
        {"float", FieldType::Float},       {"fLOAT", FieldType::Float},       {"boolean", FieldType::Boolean},
        {"BOOLEAN", FieldType::Boolean},   {"datetime", FieldType::DateTime}, {"DateTime", FieldType::DateTime},
    };
    for (const auto &[spelling, type] : spellings) {
        qdata::ResultSet rs;
        const std::string body = reply(std::string("[{\"name\":\"a\",\"type\":\"") + spelling + "\"}]", "[]");
        ASSERT_TRUE(qremote::readDatasetReply(body, &rs)) << spelling;
        ASSERT_EQ(rs.columns.size(), 1) << spelling;
        EXPECT_EQ(rs.columns[0].type, type) << spelling;
    }
    for (const char *unknown : {"strings", "int", "", "string "}) {
        qdata::ResultSet rs;
        EXPECT_FALSE(qremote::readDatasetReply(reply(std::string("[{\"name\":\"a\",\"type\":\"") + unknown + "\"}]", "[]"), &rs))
            << unknown;
    }
}

// Rows in the server's form and rows that leave it part-way (an escape, white
// space, an exponent, a number in a text column, a long integer), their cells
// shifted byte by byte across 64-byte steps of the reply: the one-pass reader
// gives the general reader's cells, also for a row it first read in part;
// and a malformed last row fails the reply in both wherever it stands.
TEST(DatasetReader, ReadsEveryRowShapeWhereverItsCellsEnd)
{
    const std::string fields = "[{\"name\":\"s\",\"type\":\"string\"},{\"name\":\"i\",\"type\":\"integer\"},"
                               "{\"name\":\"f\",\"type\":\"float\"},{\"name\":\"b\",\"type\":\"boolean\"},"
                               "{\"name\":\"t\",\"type\":\"string\"},{\"name\":\"d\",\"type\":\"datetime\"}]";
    // Each row begins with a text, which grows with the shift.
    const std::string rows[] = {
        "[\"plain\",12,14.54,true,\"\xD9\x81\xD9\x88\xD9\x84\xD8\xA7\xD8\xAF\",45000.25]",
        "[\"\",-7,-0.5,false,\"0123456789abcdefghij\",0]",
        "[\"\",null,null,null,null,null]",
        "[\"a\",0,0.0,true,\"x\\\"y\",1]",             // an escape in a later text
        "[\"a\",1,2.5,true,\"b\" ,3]",                 // white space after a cell
        "[\"a\",1,2.5e3,true,\"b\",3]",                // an exponent
        "[\"a\",1234567890123456789,1.5,true,\"b\",3]", // an integer of 19 digits
        "[\"7\",1,1.25,1,12,-0.00]",                   // numbers in text and boolean columns
        "[\"a\",1,0.30000000000000004,true,\"b\",9007199254740993.5]", // decimals past one exact division
    };
    const std::string malformed[] = {
        "[\"a\",01,1.5,true,\"b\",3]",     // a leading zero
        "[\"a\",1,1.,true,\"b\",3]",       // a point without decimals
        "[\"a\",1,1.5,true,\"b\tc\",3]",   // a control character in a text
        "[\"a\",1,1.5,true,\"b\x01\",3]",
        "[\"a\",1,1.5,tru,\"b\",3]",
        "[\"a\",-,1.5,true,\"b\",3]",
    };
    const auto shifted = [](std::string row, size_t shift) { return row.insert(2, std::string(shift, 'k')); };
    for (size_t shift = 0; shift < 70; ++shift) {
        std::string body = "[";
        for (const std::string &row : rows)
            body += (body.size() > 1 ? "," : "") + shifted(row, shift);
        const std::string what = "shift " + std::to_string(shift);
        const std::string good = reply(fields, body + "]");
        qdata::ResultSet onePass;
        ASSERT_TRUE(qremote::readDatasetReply(good, &onePass)) << what;
        const Outcome general = viaDecode(good, true);
        ASSERT_TRUE(general.ok) << what;
        ASSERT_EQ(onePass.rows.size(), qsizetype(std::size(rows))) << what;
        expectSameCells(onePass, general.rs, what);
        for (const std::string &bad : malformed) {
            const std::string text = reply(fields, body + "," + shifted(bad, shift) + "]");
            qdata::ResultSet none;
            EXPECT_FALSE(qremote::readDatasetReply(text, &none)) << what << ": " << bad;
            EXPECT_FALSE(viaDecode(text, true).ok) << what << ": " << bad;
        }
    }
}

// A reply cut after any of its bytes, held where nothing past its end may be
// read: the one-pass reader declines it without a read past the cut (after
// the rows' '[', after a row's ',', within a cell, a literal or a number),
// and takes the whole reply held the same way.
TEST(DatasetReader, ReadsNothingPastTheEndOfACutReply)
{
    const std::string fields = "[{\"name\":\"s\",\"type\":\"string\"},{\"name\":\"i\",\"type\":\"integer\"},"
                               "{\"name\":\"f\",\"type\":\"float\"},{\"name\":\"b\",\"type\":\"boolean\"}]";
    const std::string bodies[] = {
        reply(fields, "[[\"\xD9\x81\xD9\x88\",12,14.5,true],[\"\",-7,-0.25,false],[\"abc\",null,null,null]]"),
        reply(fields, "[ [\"a\" , 1 , 2.5e3 , true ] , [\"b\\u0041\",12345678901234567890,1,0] ]"),
    };
    GuardedBytes guarded(4096);
    ASSERT_TRUE(guarded.ready());
    for (const std::string &body : bodies) {
        qdata::ResultSet whole;
        ASSERT_TRUE(qremote::readDatasetReply(guarded.hold(body), &whole)) << body;
        const Outcome general = viaDecode(body, true);
        ASSERT_TRUE(general.ok) << body;
        expectSameCells(whole, general.rs, body);
        for (size_t cut = 0; cut < body.size(); ++cut) {
            qdata::ResultSet none;
            EXPECT_FALSE(qremote::readDatasetReply(guarded.hold(std::string_view(body).substr(0, cut)), &none))
                << body.substr(0, cut);
        }
    }
}

// The last row's last cell a short text whose end stands at each distance
// from the reply's end (the reply held where nothing past its end may be
// read): each text reads as it was written, also where fewer than 16 bytes
// follow its start.
TEST(DatasetReader, ReadsShortTextsAtTheEndOfTheReply)
{
    const std::string farsi8 = "\xD8\xA8\xD8\xA7\xD8\xB2\xD8\xA7\xD8\xB1\xD9\x87\xD8\xA7\xDB\x8C"; // 8 letters, 16 bytes
    const std::string texts[] = {
        "",
        "a",
        "abcdefghijklmno",                 // 15 bytes
        "abcdefghijklmnop",                // 16
        "abcdefghijklmnopq",               // 17
        "\xD8\xA8",                        // one two-byte letter
        farsi8.substr(0, 14) + "a",        // 15 bytes
        farsi8,                            // 16
        farsi8 + "a",                      // 17
        "a" + farsi8.substr(0, 14),        // 15, the letters from an odd byte on
        farsi8.substr(0, 2) + "abc",
    };
    const std::string fields = "[{\"name\":\"s\",\"type\":\"string\"},{\"name\":\"i\",\"type\":\"integer\"},"
                               "{\"name\":\"t\",\"type\":\"string\"}]";
    GuardedBytes guarded(4096);
    ASSERT_TRUE(guarded.ready());
    for (const std::string &text : texts) {
        for (size_t rowsBefore = 0; rowsBefore <= 1; ++rowsBefore) {
            for (size_t trailing = 0; trailing <= 20; ++trailing) {
                const std::string rows = std::string("[") + (rowsBefore ? "[\"first\",1,\"x\"]," : "") + "[\"" + text
                                         + "\",2,\"" + text + "\"]]";
                const std::string body = reply(fields, rows) + std::string(trailing, ' ');
                qdata::ResultSet rs;
                ASSERT_TRUE(qremote::readDatasetReply(guarded.hold(body), &rs)) << body;
                ASSERT_EQ(rs.rows.size(), qsizetype(rowsBefore + 1)) << body;
                const qsizetype last = qsizetype(rowsBefore);
                if (rowsBefore) {
                    EXPECT_EQ(rs.rows.text(0, 0).toByteArray().toStdString(), "first") << body;
                    EXPECT_EQ(rs.rows.integer(0, 1), 1) << body;
                    EXPECT_EQ(rs.rows.text(0, 2).toByteArray().toStdString(), "x") << body;
                }
                ASSERT_EQ(rs.rows.kind(last, 0), CellKind::Text) << body;
                ASSERT_EQ(rs.rows.kind(last, 2), CellKind::Text) << body;
                EXPECT_EQ(rs.rows.text(last, 0).toByteArray().toStdString(), text) << body;
                EXPECT_EQ(rs.rows.integer(last, 1), 2) << body;
                EXPECT_EQ(rs.rows.text(last, 2).toByteArray().toStdString(), text) << body;
            }
        }
    }
}
