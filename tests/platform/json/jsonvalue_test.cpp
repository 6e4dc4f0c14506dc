/*
 * Tests for qjson parsing and lookup. Each case parses a literal through the parsed helper, then
 * checks one of four things: the resulting Value's kind and text form, dotted-path lookup, integer
 * conversion, or that bad input is refused. Numbers must keep their exact source text rather than
 * a converted value. A failed parse must reset the output Value to null and fill the error text.
 */
#include "platform/json/jsonvalue.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

qjson::Value parsed(const char *json)
{
    qjson::Value v;
    QString error;
    // EXPECT rather than ASSERT lets a failed parse still return the Value, so the calling loop
    // goes on to the next case. The message carries both the input and the parser's error.
    EXPECT_TRUE(qjson::parse(QByteArray(json), &v, &error)) << json << ": " << error.toStdString();
    return v;
}

TEST(JsonValue, NumbersKeepTheirLiteralText)
{
    struct Case { const char *json; const char *text; };
    // Text is compared literally, so these all survive unchanged: -0, the trailing zero of 85.50,
    // the exponent's letter case and a thirty-digit integer beyond any 64-bit range. Only the
    // surrounding blanks of the last case are dropped.
    const Case cases[] = {
        {"1050", "1050"},
        {"-0", "-0"},
        {"85.50", "85.50"},
        {"1e3", "1e3"},
        {"-1.25E-2", "-1.25E-2"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"  7 ", "7"},
    };
    for (const Case &c : cases) {
        const qjson::Value v = parsed(c.json);
        EXPECT_EQ(v.kind(), qjson::Kind::Number) << c.json;
        EXPECT_EQ(v.text(), QString::fromLatin1(c.text)) << c.json;
    }
}

TEST(JsonValue, ScalarsAsText)
{
    struct Case { const char *json; qjson::Kind kind; QString text; };
    const Case cases[] = {
        {"\"inf\"", qjson::Kind::String, QStringLiteral("inf")},
        {"\"''\"", qjson::Kind::String, QStringLiteral("''")},
        {"\"\\u0645\\u062c\\u0627\\u0632\"", qjson::Kind::String, QStringLiteral("مجاز")},
        {"\"فولاد-بورس\"", qjson::Kind::String, QStringLiteral("فولاد-بورس")},
        {"\"a\\\"b\\\\c\\/d\\n\\t\"", qjson::Kind::String, QStringLiteral("a\"b\\c/d\n\t")},
        {"\"\\ud83d\\ude00\"", qjson::Kind::String, QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"true", qjson::Kind::Bool, QStringLiteral("true")},
        {"false", qjson::Kind::Bool, QStringLiteral("false")},
        {"null", qjson::Kind::Null, QString()},
        {"[1,2]", qjson::Kind::Array, QString()},
        {"{}", qjson::Kind::Object, QString()},
    };
    for (const Case &c : cases) {
        const qjson::Value v = parsed(c.json);
        EXPECT_EQ(v.kind(), c.kind) << c.json;
        EXPECT_EQ(v.text(), c.text) << c.json;
    }
}

TEST(JsonValue, DottedPathsFindMembers)
{
    const qjson::Value root = parsed(
        "{\"status\":200,\"data\":{\"price\":{\"final\":1050,\"close\":\"1040\"},\"PS\":\"inf\",\"nothing\":null,"
        "\"Title\":\"upper\",\"title\":\"first\",\"title\":\"second\",\"book\":[[1,2],[3]]}}");
    struct Case { const char *path; bool found; QString text; };
    // Lookup is case-sensitive, so data.ps misses PS. A path through a number or an absent member
    // yields nullptr, while a found null or array still has empty text.
    const Case cases[] = {
        {"status", true, QStringLiteral("200")},
        {"data.price.final", true, QStringLiteral("1050")},
        {"data.price.close", true, QStringLiteral("1040")},
        {"data.PS", true, QStringLiteral("inf")},
        {"data.nothing", true, QString()},
        {"data.title", true, QStringLiteral("first")},   // exact case, first of duplicates
        {"data.Title", true, QStringLiteral("upper")},
        {"data.ps", false, QString()},
        {"data.price.final.more", false, QString()},
        {"data.missing.final", false, QString()},
        {"data.book", true, QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(root.find(QString::fromLatin1(c.path)) != nullptr, c.found) << c.path;
        EXPECT_EQ(root.textAt(QString::fromLatin1(c.path)), c.text) << c.path;
    }
    const qjson::Value *book = root.find(u"data.book");
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->items().size(), 2);
    EXPECT_EQ(book->items()[0].items()[1].text(), QStringLiteral("2"));
    EXPECT_EQ(book->items()[1].items().size(), 1);
}

TEST(JsonValue, Integers)
{
    struct Case { const char *json; std::optional<qint64> value; };
    // The largest qint64 converts and one more overflows to nullopt. 1.0 and 1e2 are refused even
    // though their values are whole, and strings or null never convert.
    const Case cases[] = {
        {"0", 0}, {"-17", -17}, {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::nullopt}, {"1.0", std::nullopt}, {"1e2", std::nullopt},
        {"\"5\"", std::nullopt}, {"null", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parsed(c.json).toInteger(), c.value) << c.json;
}

TEST(JsonValue, RefusesWhatIsNotJson)
{
    const char *const cases[] = {
        "", "   ", "{\"status\":200", "{\"status\":200,}", "[1,]", "{'a':1}", "01", "1.", ".5", "-", "1e", "+1",
        "12a", "inf", "NaN", "tru", "nul", "\"open", "\"bad \\x escape\"", "\"\\u12\"", "{\"a\" 1}", "[1 2]",
        "{\"a\":1} x", "\"tab\there\"", "{\"status\":200}garbage",
    };
    for (const char *json : cases) {
        // Seeding the output with a string checks that a failed parse leaves it null instead of
        // keeping the old value.
        qjson::Value v = qjson::Value::string(QStringLiteral("left over"));
        QString error;
        EXPECT_FALSE(qjson::parse(QByteArray(json), &v, &error)) << json;
        EXPECT_TRUE(v.isNull()) << json;
        EXPECT_FALSE(error.isEmpty()) << json;
    }
    // Bytes that are not UTF-8.
    qjson::Value v;
    EXPECT_FALSE(qjson::parse(QByteArray("\"\xC3\x28\""), &v));
    // Nesting has a limit instead of exhausting the stack.
    EXPECT_FALSE(qjson::parse(QByteArray(100000, '['), &v));
    // A hundred levels still parse, so the nesting limit is at least 100 and below 100000.
    EXPECT_TRUE(qjson::parse(QByteArray(100, '[') + QByteArray(100, ']'), &v));
}

TEST(JsonValue, AByteOrderMarkIsSkipped)
{
    // The three leading bytes are dropped before parsing, so member a is still found.
    EXPECT_EQ(parsed("\xEF\xBB\xBF{\"a\":\"b\"}").textAt(u"a"), QStringLiteral("b"));
}

} // namespace
