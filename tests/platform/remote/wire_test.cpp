#include "platform/remote/datasetjsonwriter.h"
#include "platform/remote/replydecoder.h"
#include "platform/remote/wire.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <limits>

using qdata::FieldType;
using qremote::DatasetJsonWriter;
using qremote::Error;
using qremote::ReplyDecoder;
using qremote::Value;

namespace {

std::string resultOf(const qdata::ResultSet &rs)
{
    std::string out("{\"result\":");
    DatasetJsonWriter::write(out, rs);
    out.push_back('}');
    return out;
}

Value decodeOk(std::string body)
{
    ReplyDecoder decoder;
    Value v;
    Error e;
    EXPECT_TRUE(decoder.decode(body, 200, &v, &e)) << e.message.toStdString();
    return v;
}

} // namespace

TEST(WireString, EscapesWhatJsonRequires)
{
    struct Case { std::string in; std::string out; };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\r\nnext\t", "\"line\\r\\nnext\\t\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x1f", "\"\\u001f\""},
        {"\xD9\x86\xD9\x85\xD8\xA7\xD8\xAF", "\"\xD9\x86\xD9\x85\xD8\xA7\xD8\xAF\""}, // Persian text stays as it is
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},                                  // four-byte sequence
        {"\xD9\x86\"\xD9\x85\n", "\"\xD9\x86\\\"\xD9\x85\\n\""},                        // valid text with escapes
        {"bad\xFFtail", "\"bad\xEF\xBF\xBDtail\""},                                    // invalid byte
        {"cut\xD9", "\"cut\xEF\xBF\xBD\""},                                           // truncated sequence
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // encoded surrogate
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                                  // overlong form
    };
    // Long texts take the bulk check: valid ones keep their bytes, invalid ones
    // still lose only the bad bytes.
    const std::string persian = "\xD9\x86\xD9\x85\xD8\xA7\xD8\xAF";
    const std::string longValid = std::string(40, 'a') + persian + persian + persian + persian + "\"" + persian;
    const std::string longInvalid = std::string(70, 'b') + persian + "\xFF" + std::string(10, 'c') + "\n";
    const Case longCases[] = {
        {longValid, "\"" + std::string(40, 'a') + persian + persian + persian + persian + "\\\"" + persian + "\""},
        {longInvalid, "\"" + std::string(70, 'b') + persian + "\xEF\xBF\xBD" + std::string(10, 'c') + "\\n\""},
        {std::string(100, 'z'), "\"" + std::string(100, 'z') + "\""},
        {"", "\"\""},
    };
    for (const Case &c : longCases) {
        std::string out = "[";
        qremote::wire::appendString(out, c.in);
        EXPECT_EQ(out, "[" + c.out) << "input: " << c.in;
    }
    for (const Case &c : cases) {
        std::string out;
        qremote::wire::appendString(out, c.in);
        EXPECT_EQ(out, c.out) << "input: " << c.in;
    }
}

// Plain texts are scanned several bytes at a time: a byte that needs a look is
// found wherever it stands, also at the edges of those steps.
TEST(WireString, FindsEveryEscapeWhereverItStands)
{
    struct Special { std::string in; std::string out; };
    const Special specials[] = {
        {"\"", "\\\""}, {"\\", "\\\\"}, {std::string(1, '\0'), "\\u0000"}, {"\x1f", "\\u001f"},
        {"\n", "\\n"},  {"\x7f", "\x7f"},    {"\xD9\x86", "\xD9\x86"},          {"\xFF", "\xEF\xBF\xBD"},
        {" ", " "},      {"!", "!"},         {"#", "#"},                         {"[", "["},
    };
    for (const Special &sp : specials) {
        for (size_t length = 1; length <= 20; ++length) {
            for (size_t at = 0; at < length; ++at) {
                const std::string in = std::string(at, 'a') + sp.in + std::string(length - at - 1, 'b');
                const std::string want = "\"" + std::string(at, 'a') + sp.out + std::string(length - at - 1, 'b') + "\"";
                std::string out;
                qremote::wire::appendString(out, in);
                ASSERT_EQ(out, want) << "length " << length << ", at " << at;
            }
        }
    }
}

namespace {

// What a JSON string of `in` holds, worked out one code point at a time: a
// valid sequence as it is, each byte that does not begin one as U+FFFD.
std::string referenceJsonString(std::string_view in)
{
    std::string out = "\"";
    size_t i = 0;
    while (i < in.size()) {
        const unsigned c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            const char *named = c == '"' ? "\\\"" : c == '\\' ? "\\\\" : c == '\n' ? "\\n" : c == '\r' ? "\\r"
                : c == '\t' ? "\\t" : c == '\b' ? "\\b" : c == '\f' ? "\\f" : nullptr;
            if (named) {
                out += named;
            } else if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
            ++i;
            continue;
        }
        size_t len = 0;
        unsigned cp = 0;
        unsigned least = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2; cp = c & 0x1F; least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3; cp = c & 0x0F; least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4; cp = c & 0x07; least = 0x10000;
        }
        bool valid = len > 0 && i + len <= in.size();
        for (size_t k = 1; valid && k < len; ++k) {
            const unsigned cc = static_cast<unsigned char>(in[i + k]);
            valid = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        valid = valid && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (valid) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out + "\"";
}

std::string jsonString(const std::string &in)
{
    std::string out;
    qremote::wire::appendString(out, in);
    return out;
}

} // namespace

// Texts of Persian letters are checked many bytes at a time: every byte value,
// and every awkward sequence, at every place in and around those steps gives
// what a check one code point at a time gives.
TEST(WireString, PersianTextsAgreeWithACheckByCodePoint)
{
    const std::string nun = "\xD9\x86";  // a two-byte letter
    const std::string yeh = "\xDB\x8C";  // Persian yeh, lead byte 0xDB
    const std::string fillers[] = {
        nun + yeh + " " + nun + nun + "1" + yeh + nun + yeh + yeh + " " + nun + yeh + nun + yeh + nun + yeh,
        "a" + nun + yeh + nun + yeh + nun + yeh + nun + yeh + nun + yeh + nun + yeh + nun + yeh + nun + yeh,
    };
    // Every byte value in every position of short texts, cutting the letters
    // around it where it stands inside one.
    for (const std::string &filler : fillers) {
        for (size_t length = 1; length <= 34; ++length) {
            const std::string base = filler.substr(0, length);
            for (size_t at = 0; at < length; ++at) {
                for (int b = 0; b < 256; ++b) {
                    std::string in = base;
                    in[at] = char(b);
                    ASSERT_EQ(jsonString(in), referenceJsonString(in))
                        << "length " << length << ", byte " << b << " at " << at;
                }
            }
        }
    }
    // Sequences that a two-byte check alone would get wrong, at every offset.
    const std::string awkward[] = {
        "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF", // overlong
        "\xED\xA0\x80", "\xED\xBF\xBF", "\xED\x9F\xBF",                                                // surrogates and the last before them
        "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80",            // the end of Unicode and past it
        "\xF0\x9F\x98\x80", "\xF0\x90\x8C\xB0", "\xE2\x80\x8C", "\xEF\xBF\xBD",                        // four-byte letters, ZWNJ, U+FFFD
        "\xD9", "\xE2\x80", "\xF0\x9F\x98", "\x86", "\x86\x86", "\xD9\xD9\x86", "\xDB\xC0",           // cut and stray bytes
        "\"", "\\", "\n", std::string(1, '\0'), "\x7f",
    };
    for (const std::string &filler : fillers) {
        const std::string longer = filler + filler;
        for (const std::string &seq : awkward) {
            for (size_t at = 0; at <= longer.size(); ++at) {
                const std::string inserted = longer.substr(0, at) + seq + longer.substr(at);
                ASSERT_EQ(jsonString(inserted), referenceJsonString(inserted)) << "inserted at " << at;
                // And cut off at the end of the sequence, so that it ends the text.
                const std::string ending = longer.substr(0, at) + seq;
                ASSERT_EQ(jsonString(ending), referenceJsonString(ending)) << "ending at " << at;
            }
        }
    }
}

TEST(WireNumber, RecognisesJsonNumbers)
{
    const std::pair<const char *, bool> cases[] = {
        {"0", true}, {"-12.50", true}, {"1e5", true}, {"1.5E-3", true}, {"100", true},
        {"", false}, {"-", false}, {"01", false}, {".5", false}, {"5.", false}, {"1e", false},
        {"12,5", false}, {"NaN", false}, {" 1", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(qremote::wire::isJsonNumber(text), expected) << text;
}

TEST(WireCall, EncodesParametersInOrder)
{
    const QStringList attachments = {QStringLiteral("a.pdf"), QStringLiteral("b\"c")};
    const QByteArray body = qremote::wire::encodeCall(
        {Value(QStringLiteral("select 1")), Value(QString()), Value(true), Value(),
         Value(2.5), Value(attachments)});
    EXPECT_EQ(body.toStdString(), "{\"params\":[\"select 1\",\"\",true,null,2.5,[\"a.pdf\",\"b\\\"c\"]]}");
}

TEST(WireDataset, RoundTripKeepsTypesNullsAndDuplicateNames)
{
    qdata::ResultSet rs;
    rs.columns = {{QStringLiteral("namad"), FieldType::String, 30},
                  {QStringLiteral("intDate"), FieldType::Integer, 0},
                  {QStringLiteral("volume"), FieldType::LargeInt, 0},
                  {QStringLiteral("pe"), FieldType::Float, 0},
                  {QStringLiteral("flag"), FieldType::Boolean, 0},
                  {QStringLiteral("at"), FieldType::DateTime, 0},
                  {QStringLiteral("date_per"), FieldType::String, 10},
                  {QStringLiteral("date_per"), FieldType::String, 10}};
    rs.rows = {
        {QStringLiteral("فولاد"), qint64(14020101), std::numeric_limits<qint64>::max(), 3.25, true, 45000.5,
         QStringLiteral("1402/01/01"), QStringLiteral("x\r\ny")},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QString(), QVariant()},
    };
    Value v = decodeOk(resultOf(rs));
    ASSERT_EQ(v.type(), Value::Type::Dataset);
    const qdata::ResultSet &got = v.dataset();
    ASSERT_EQ(got.columns.size(), rs.columns.size());
    for (qsizetype i = 0; i < rs.columns.size(); ++i) {
        EXPECT_EQ(got.columns[i].name, rs.columns[i].name);
        EXPECT_EQ(got.columns[i].type, rs.columns[i].type);
        EXPECT_EQ(got.columns[i].size, rs.columns[i].size);
    }
    ASSERT_EQ(got.rows.size(), 2);
    EXPECT_EQ(got.rows[0][0].toString(), QStringLiteral("فولاد"));
    EXPECT_EQ(got.rows[0][1].typeId(), QMetaType::LongLong);
    EXPECT_EQ(got.rows[0][1].toLongLong(), 14020101);
    EXPECT_EQ(got.rows[0][2].toLongLong(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(got.rows[0][3].typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(got.rows[0][3].toDouble(), 3.25);
    EXPECT_EQ(got.rows[0][4].toBool(), true);
    EXPECT_DOUBLE_EQ(got.rows[0][5].toDouble(), 45000.5);
    EXPECT_EQ(got.rows[0][7].toString(), QStringLiteral("x\r\ny"));
    for (int i : {0, 1, 2, 3, 4, 5, 7})
        EXPECT_TRUE(got.rows[1][i].isNull()) << "column " << i;
    // An empty text is not a null.
    EXPECT_FALSE(got.rows[1][6].isNull());
    EXPECT_EQ(got.rows[1][6].toString(), QString());
}

TEST(WireDataset, DecimalLiteralIsWrittenExactly)
{
    std::string out;
    DatasetJsonWriter w(out);
    w.begin({{QStringLiteral("v"), FieldType::Float, 0}});
    w.beginRow();
    w.numberLiteral("12345678901234567.25", 0);
    w.endRow();
    w.beginRow();
    w.numberLiteral("not a number", 1.5);
    w.endRow();
    w.end();
    EXPECT_NE(out.find("[12345678901234567.25]"), std::string::npos) << out;
    EXPECT_NE(out.find("[1.5]"), std::string::npos) << out;
    EXPECT_EQ(w.rowCount(), 2);
}

// Number literals of every shape: JSON numbers go out as they stand, plain
// decimals and those with exponents alike; anything else as its fallback
// value; a literal cut part-way leaves nothing of itself behind.
TEST(WireDataset, NumberLiteralsGoOutAsTheyStandOnlyWhenTheyAreJsonNumbers)
{
    const struct
    {
        const char *literal;
        const char *cell; // as the row holds it
    } cases[] = {
        {"14.54", "14.54"}, {"-0.00", "-0.00"}, {"0", "0"}, {"-7", "-7"}, {"0.5", "0.5"},
        {"123456789012345678901234567890.125", "123456789012345678901234567890.125"},
        {"1e5", "1e5"}, {"-2.5E-3", "-2.5E-3"},
        // Not JSON numbers: the fallback 2.5 instead.
        {"00.5", "2.5"}, {"01", "2.5"}, {"1.", "2.5"}, {".5", "2.5"}, {"-", "2.5"}, {"", "2.5"},
        {"1.2.3", "2.5"}, {"12a", "2.5"}, {"-.5", "2.5"}, {"+1", "2.5"}, {"1.5-", "2.5"},
    };
    for (const auto &c : cases) {
        std::string out;
        DatasetJsonWriter w(out);
        w.begin({{QStringLiteral("v"), FieldType::Float, 0}});
        w.beginRow();
        w.numberLiteral(c.literal, 2.5);
        w.endRow();
        w.end();
        const std::string want = "\"rows\":[[" + std::string(c.cell) + "]]}";
        ASSERT_GE(out.size(), want.size()) << c.literal;
        EXPECT_EQ(out.substr(out.size() - want.size()), want) << c.literal;
    }
}

TEST(WireDataset, EmptyResultKeepsItsFields)
{
    qdata::ResultSet rs;
    rs.columns = {{QStringLiteral("a"), FieldType::String, 5}};
    Value v = decodeOk(resultOf(rs));
    ASSERT_EQ(v.type(), Value::Type::Dataset);
    EXPECT_EQ(v.dataset().columns.size(), 1);
    EXPECT_TRUE(v.dataset().rows.isEmpty());
}

TEST(WireReply, ScalarResults)
{
    EXPECT_EQ(decodeOk("{\"result\":true}").toBool(), true);
    EXPECT_EQ(decodeOk("{\"result\":\"connect again\"}").toString(), QStringLiteral("connect again"));
    EXPECT_DOUBLE_EQ(decodeOk("{\"result\":45292.75}").toNumber(), 45292.75);
    EXPECT_TRUE(decodeOk("{\"result\":null}").isNull());
    EXPECT_EQ(decodeOk("{\"result\":[\"a\",\"b\"]}").toStringList(), QStringList({"a", "b"}));
}

TEST(WireReply, FailuresGiveTheirText)
{
    struct Case { int status; std::string body; Error::Kind kind; QString message; };
    const Case cases[] = {
        {403, "{\"error\":\"statement not allowed\"}", Error::Kind::Server, QStringLiteral("statement not allowed")},
        {500, "{\"error\":\"\xD8\xAE\xD8\xB7\xD8\xA7\"}", Error::Kind::Server, QStringLiteral("خطا")},
        {502, "<html>bad gateway</html>", Error::Kind::Server, QStringLiteral("The server answered with HTTP status 502.")},
        {200, "{\"result\":", Error::Kind::Protocol, QString()},
        {200, "{\"other\":1}", Error::Kind::Protocol, QStringLiteral("The server's reply holds no result.")},
        {200, "{\"result\":{\"fields\":[{\"name\":\"a\",\"type\":\"string\"}],\"rows\":[[1,2]]}}", Error::Kind::Protocol, QString()},
        {200, "{\"result\":{\"fields\":[{\"name\":\"a\",\"type\":\"string\"}],\"rows\":[[]]}}", Error::Kind::Protocol, QString()},
        {200, "{\"result\":{\"fields\":[{\"name\":\"a\",\"type\":\"blob\"}],\"rows\":[]}}", Error::Kind::Protocol, QString()},
    };
    for (const Case &c : cases) {
        ReplyDecoder decoder;
        std::string body = c.body;
        Value v;
        Error e;
        EXPECT_FALSE(decoder.decode(body, c.status, &v, &e)) << c.body;
        EXPECT_EQ(e.kind, c.kind) << c.body;
        EXPECT_EQ(e.httpStatus, c.status);
        if (!c.message.isEmpty())
            EXPECT_EQ(e.message, c.message) << c.body;
        else
            EXPECT_FALSE(e.message.isEmpty()) << c.body;
    }
}

namespace {

// The fields of a written dataset as QJsonDocument reads them back.
QList<qdata::ColumnInfo> fieldsReadBack(const std::string &written)
{
    std::string out = written;
    out.append("]}"); // rows left open by begin()
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out));
    EXPECT_TRUE(doc.isObject()) << written;
    QList<qdata::ColumnInfo> cols;
    for (const QJsonValue &f : doc.object().value(QStringLiteral("fields")).toArray()) {
        const QJsonObject o = f.toObject();
        qdata::FieldType type = FieldType::String;
        EXPECT_TRUE(qdata::fieldTypeFromName(o.value(QStringLiteral("type")).toString(), &type));
        cols.append({o.value(QStringLiteral("name")).toString(), type, o.value(QStringLiteral("size")).toInt()});
    }
    return cols;
}

std::string begun(const QList<qdata::ColumnInfo> &columns)
{
    std::string out;
    DatasetJsonWriter w(out);
    w.begin(columns);
    return out;
}

void expectSameColumns(const QList<qdata::ColumnInfo> &got, const QList<qdata::ColumnInfo> &want, int at)
{
    ASSERT_EQ(got.size(), want.size()) << at;
    for (qsizetype i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name) << at << "/" << i;
        EXPECT_EQ(got[i].type, want[i].type) << at << "/" << i;
        EXPECT_EQ(got[i].size, want[i].size) << at << "/" << i;
    }
}

} // namespace

// The fields' text is kept per list for the lists written again (the server
// writes the same statement's columns call after call): what a list written
// again gives, and a list changed since, must read back as the list.
TEST(WireDataset, FieldsWrittenAgainReadBackAsTheirList)
{
    const QList<QList<qdata::ColumnInfo>> lists = {
        {{QStringLiteral("a"), FieldType::String, 5}},
        {{QStringLiteral("q\"b\\s/\n\t"), FieldType::Integer, 0}, {QString(), FieldType::Float, 0},
         {QString(QChar(0x01)) + QChar(0x1f), FieldType::Boolean, 0}},
        {{QStringLiteral("نماد"), FieldType::String, 40}, {QStringLiteral("نماد"), FieldType::DateTime, 0},
         {QStringLiteral("\u200c\u200f😀"), FieldType::LargeInt, 0}},
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < int(lists.size()); ++i)
            expectSameColumns(fieldsReadBack(begun(lists[i])), lists[i], i);
    }

    // A copy shares the list until either changes; each then reads back as it is.
    QList<qdata::ColumnInfo> changed = lists[1];
    EXPECT_EQ(begun(changed), begun(lists[1]));
    changed[0].name = QStringLiteral("renamed");
    expectSameColumns(fieldsReadBack(begun(changed)), changed, 10);
    changed[2].type = FieldType::String;
    changed[2].size = 7;
    expectSameColumns(fieldsReadBack(begun(changed)), changed, 11);
    changed.append({QStringLiteral("added"), FieldType::Float, 0});
    expectSameColumns(fieldsReadBack(begun(changed)), changed, 12);
    changed.removeFirst();
    expectSameColumns(fieldsReadBack(begun(changed)), changed, 13);
    expectSameColumns(fieldsReadBack(begun(lists[1])), lists[1], 14);

    // More lists than are kept, each written twice: the first ones again after
    // the others pushed them out, and lists made and dropped between writes.
    QList<QList<qdata::ColumnInfo>> many;
    for (int i = 0; i < 40; ++i)
        many.append({{QStringLiteral("c%1").arg(i), FieldType::Integer, i}});
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < int(many.size()); ++i)
            expectSameColumns(fieldsReadBack(begun(many[i])), many[i], 100 + i);
    }
    for (int i = 0; i < 40; ++i) {
        const QList<qdata::ColumnInfo> shortLived = {{QStringLiteral("t%1").arg(i), FieldType::String, i}};
        expectSameColumns(fieldsReadBack(begun(shortLived)), shortLived, 200 + i);
    }
    EXPECT_EQ(begun({}), "{\"fields\":[],\"rows\":[");
}
