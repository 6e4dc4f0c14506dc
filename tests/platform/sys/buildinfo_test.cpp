/*
 * Tests the program's build version: reading it as numbers and as text, the test override that
 * replaces it, parsing version texts, and the rule that decides whether a server's version
 * conflicts with this build. The fixture clears the override after each test, so every test that
 * sets one leaves the built version in place for the next.
 */
#include "platform/sys/buildinfo.h"

#include <gtest/gtest.h>

namespace {

class BuildInfoTest : public ::testing::Test {
protected:
    void TearDown() override { qsys::setBuildVersionOverride(std::nullopt); }
};

TEST_F(BuildInfoTest, VersionComesFromTheBuild)
{
    // Starting at 99 shows that GetBuildInfo writes every one of its four out-parameters.
    quint16 v1 = 99, v2 = 99, v3 = 99, v4 = 99;
    qsys::GetBuildInfo(v1, v2, v3, v4);
    EXPECT_EQ(QStringLiteral("%1.%2.%3.%4").arg(v1).arg(v2).arg(v3).arg(v4), qsys::GetBuildInfoAsString());
    // The built version this test binary expects.
    EXPECT_EQ(qsys::GetBuildInfoAsString(), QStringLiteral("3.4.0.0"));

    qsys::setBuildVersionOverride(qsys::BuildVersion{3, 3, 9, 9});
    qsys::GetBuildInfo(v1, v2, v3, v4);
    EXPECT_EQ(v1, 3);
    EXPECT_EQ(v2, 3);
    EXPECT_EQ(v3, 9);
    EXPECT_EQ(v4, 9);
    EXPECT_EQ(qsys::GetBuildInfoAsString(), QStringLiteral("3.3.9.9"));
}

TEST_F(BuildInfoTest, NoConflictComparesMajorThenMinorAsNumbers)
{
    struct Case { qsys::BuildVersion own; const char *server; bool noConflict; };
    // NoConflictVersion is true when this build's major.minor is at least the server's, compared
    // as numbers. Release and build numbers, spaces around parts, and a third part left empty do
    // not matter. For example, 3.10 is greater than 3.9 because 10 is greater than 9, not compared
    // as text.
    const Case cases[] = {
        {{3, 3, 9, 9}, "3.4.1.0", false},
        {{3, 4, 0, 0}, "3.4.1.0", true},   // release and build are not compared
        {{3, 5, 0, 0}, "3.4.1.0", true},
        {{3, 4, 0, 0}, "3.5.0.0", false},
        {{4, 0, 0, 0}, "3.9.9.9", true},
        {{3, 9, 0, 0}, "4.0.0.0", false},
        // Minor numbers past 9: 3.10 lies between 3.9 and 4.0.
        {{3, 9, 0, 0}, "3.10.0.0", false},
        {{3, 10, 0, 0}, "3.9.0.0", true},
        {{3, 10, 0, 0}, "4.0.0.0", false},
        {{4, 0, 0, 0}, "3.10.0.0", true},
        {{3, 10, 0, 0}, "3.10.0.0", true},
        {{3, 4, 0, 0}, "2.14.0.0", true},
        {{3, 4, 0, 0}, "2.15.0.0", true},
        {{2, 15, 0, 0}, "3.4.0.0", false},
        {{3, 4, 0, 0}, " 3 . 4 .0", true},
        {{3, 4, 0, 0}, "3.5.", false},     // two dots are enough
    };
    for (const Case &c : cases) {
        qsys::setBuildVersionOverride(c.own);
        EXPECT_EQ(qsys::NoConflictVersion(QString::fromLatin1(c.server)), c.noConflict)
            << c.server << " against " << c.own.major << "." << c.own.minor;
    }
}

TEST_F(BuildInfoTest, VersionTextsParseAndCompareNumberByNumber)
{
    struct Case { const char *a; const char *b; int order; };
    const Case cases[] = {
        {"3.9", "3.10", -1},
        {"3.10", "4.0", -1},
        {"4.0", "3.10", 1},
        {"3.4.0.0", "3.4.1.0", -1},
        {"3.4.1.0", "3.4.0.9", 1},
        {"3.4.0.1", "3.4.0.0", 1},
        {"3.4", "3.4.0.0", 0},
        {" 3.4.0.0 ", "3.4.0.0", 0},
        {"10.0.0.0", "9.99.99.99", 1},
    };
    for (const Case &c : cases) {
        const auto a = qsys::parseVersion(QString::fromLatin1(c.a));
        const auto b = qsys::parseVersion(QString::fromLatin1(c.b));
        ASSERT_TRUE(a && b) << c.a << " / " << c.b;
        const int order = qsys::compareVersions(*a, *b);
        // compareVersions may return any magnitude, so only its sign is compared.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " against " << c.b;
    }
    const auto full = qsys::parseVersion(QStringLiteral("3.10.2.7"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->major, 3);
    EXPECT_EQ(full->minor, 10);
    EXPECT_EQ(full->release, 2);
    EXPECT_EQ(full->build, 7);
    // A text is refused when it has an empty part, more than four parts, a non-digit, a sign, a
    // comma, a part too large for 16 bits such as 70000, or non-ASCII digits. A two-part text is
    // accepted and equals the same version with .0.0 added.
    for (const char *bad : {"", "3.", ".4", "3.4.0.0.1", "3.x", "-3.4", "3,4", "3. 4a", "70000.0", "۳.۴"})
        EXPECT_FALSE(qsys::parseVersion(QString::fromUtf8(bad))) << bad;
}

// Server text that cannot be parsed never blocks this build: each case, including the empty text,
// gives no conflict.
TEST_F(BuildInfoTest, UncomparableServerTextIsNoConflict)
{
    qsys::setBuildVersionOverride(qsys::BuildVersion{1, 0, 0, 0});
    for (const char *text : {"", "9", "9.9", "x.1.0.0", "9.y.0.0", "نسخه.۹.۰", "..."})
        EXPECT_TRUE(qsys::NoConflictVersion(QString::fromUtf8(text))) << text;
}

} // namespace
