#include "server/callparams.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// The quick reading must agree with nlohmann's parser: the same params where it
// takes a body, and no answer of its own for a body the full parser refuses.
void expectAgrees(const std::string &body, const std::string &label)
{
    json quick = json("untouched");
    const bool took = quickCallParams(body, &quick);
    const json full = json::parse(body, nullptr, false);
    if (!took) {
        EXPECT_EQ(quick, json("untouched")) << label;
        return;
    }
    ASSERT_FALSE(full.is_discarded()) << label << ": taken, but not JSON";
    ASSERT_TRUE(full.is_object()) << label;
    EXPECT_EQ(full.size(), 1u) << label;
    ASSERT_TRUE(full.contains("params")) << label;
    EXPECT_EQ(quick, full["params"]) << label;
}

} // namespace

TEST(QuickCallParams, TakesThePlainBodiesAsTheFullParserReadsThem)
{
    using namespace std::string_literals;
    const struct
    {
        std::string body;
        bool taken;
    } cases[] = {
        {R"({"params":[]})", true},
        {R"({"params":["served"]})", true},
        {" \t\r\n{ \"params\" : [ \"a\" , \"b\" ] } \n", true},
        {R"x({"params":["select * from information\r\nwhere (enabled=:enabled)","enabled","1","","",""]})x", true},
        {"{\"params\":[\"\xd9\x88\xd8\xb1\xd9\x88\xd8\xaf \xd8\xa8\xd9\x87\",\"\xf0\x9f\x98\x80\",\"\xe2\x82\xac\"]}", true},
        {R"({"params":["q\"uote","back\\slash","sl\/ash","\b\f\n\r\t"]})", true},
        {R"({"params":[true,false,null,"x"]})", true},
        {"{\"params\":[\"del \x7f kept\"]}", true},
        // Left to the full parser (which may take or refuse them).
        {R"({"params":["\u0041"]})", false},
        {R"({"params":["\ud83d\ude00"]})", false},
        {R"({"params":[1,2.5]})", false},
        {R"({"params":[["a","b"],null]})", false},
        {R"({"params":[{"a":1}]})", false},
        {R"({"params":["a"],"other":1})", false},
        {R"({"params":["a"],"params":["b"]})", false},
        {R"({"par\u0061ms":["a"]})", false},
        {R"({"Params":["a"]})", false},
        {R"(["params"])", false},
        {"\xef\xbb\xbf{\"params\":[\"bom\"]}", false},
        // Not JSON at all: refused by both.
        {"", false},
        {"{", false},
        {R"({"params":["a",]})", false},
        {R"({"params":[,"a"]})", false},
        {R"({"params":["a"]} x)", false},
        {R"({"params":["a"]}})", false},
        {R"({"params":["unterminated]})", false},
        {R"({"params":["bad \x escape"]})", false},
        {R"({"params":[tru]})", false},
        {R"({"params":[truex]})", false},
        {R"({"params":[nul]})", false},
        {"{\"params\":[\"raw\ttab\"]}", false},
        {"{\"params\":[\"raw\nline\"]}", false},
        {"{\"params\":[\"nul\0byte\"]}"s, false},
        {"{\"params\":[\"overlong \xc0\x80\"]}", false},
        {"{\"params\":[\"overlong \xe0\x80\xaf\"]}", false},
        {"{\"params\":[\"surrogate \xed\xa0\x80\"]}", false},
        {"{\"params\":[\"beyond \xf4\x90\x80\x80\"]}", false},
        {"{\"params\":[\"lead \xf5\x80\x80\x80\"]}", false},
        {"{\"params\":[\"cut \xd9\"]}", false},
        {"{\"params\":[\"lone \x80\"]}", false},
    };
    for (const auto &c : cases) {
        json params;
        EXPECT_EQ(quickCallParams(c.body, &params), c.taken) << c.body;
        expectAgrees(c.body, c.body);
    }
}

TEST(QuickCallParams, AgreesWithTheFullParserOnMixedUpBodies)
{
    // Pieces of bodies and stray bytes, joined at random: whatever the quick
    // reading takes, the full parser reads the same way.
    const std::vector<std::string> pieces = {
        "{", "}", "[", "]", "\"params\"", ":", ",", "\"", "\\", "\\\"", "\\n", "\\u0041", "true", "false", "null",
        " ", "\t", "\n", "\r", "a", "1", "\xd9\x88", "\xd9", "\x88", "\xe2\x82\xac", "\xed\xa0\x80", "\xf0\x9f\x98\x80",
        "\xc0\xaf", "\x7f", std::string(1, '\0'), "\x01", "\"x\"", "\"params\":[", "]}"};
    std::mt19937 random(20261216);
    int taken = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string body = "{\"params\":[";
        const int count = int(random() % 8);
        if (n % 2) {
            // Structure and text mixed.
            for (int i = 0; i < count; ++i)
                body += pieces[random() % pieces.size()];
            if (random() % 2)
                body += "]}";
        } else {
            // One string of pieces and single bytes of any value.
            body += '"';
            for (int i = 0; i < count; ++i)
                body += random() % 2 ? pieces[random() % pieces.size()] : std::string(1, char(random() % 256));
            body += "\"]}";
        }
        const bool took = [&] {
            json p;
            return quickCallParams(body, &p);
        }();
        taken += took ? 1 : 0;
        expectAgrees(body, "case " + std::to_string(n));
        if (HasFailure())
            return;
    }
    EXPECT_GT(taken, 100); // the mix does reach the quick reading
}
