/*
 * Drives AuthThrottle through per-address failure sequences at given second timestamps and checks
 * how long an address is then blocked, and checks how userCodeFromAuthorization takes a user code
 * from an HTTP Basic header. The fixture's throttle is shared within one test, while the window
 * test builds a fresh throttle per case so earlier failures never carry over between cases.
 */
#include "server/auththrottle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class AuthThrottleTest : public ::testing::Test
{
protected:
    // The tests read this policy as: block from the third failure within 600 s, a first wait of 10
    // s, doubling on each later failure, capped at 40 s.
    AuthThrottle throttle{AuthThrottle::Policy{3, 600, 10, 40}};
    const QString a = QStringLiteral("10.0.0.1");
    const QString b = QStringLiteral("10.0.0.2");
};

} // namespace

TEST_F(AuthThrottleTest, BlocksAfterTheAllowedFailuresAndDoublesTheWait)
{
    for (int i = 0; i < 2; ++i) {
        throttle.recordFailure(a, 1000);
        EXPECT_EQ(throttle.blockedFor(a, 1000), 0) << "failure " << i;
    }
    throttle.recordFailure(a, 1000); // the third
    // The third failure at 1000 blocks for 10 s; at 1005 5 s remain and at 1010 none.
    EXPECT_EQ(throttle.blockedFor(a, 1000), 10);
    EXPECT_EQ(throttle.blockedFor(a, 1005), 5);
    EXPECT_EQ(throttle.blockedFor(a, 1010), 0);
    throttle.recordFailure(a, 1010);
    // Each further failure doubles the wait: 20 at 1010, 40 at 1030, and at 1070 the doubled 80 is
    // cut to 40.
    EXPECT_EQ(throttle.blockedFor(a, 1010), 20);
    throttle.recordFailure(a, 1030);
    EXPECT_EQ(throttle.blockedFor(a, 1030), 40);
    throttle.recordFailure(a, 1070);
    EXPECT_EQ(throttle.blockedFor(a, 1070), 40) << "the wait is capped";
    // Another address is not affected.
    EXPECT_EQ(throttle.blockedFor(b, 1070), 0);
}

TEST_F(AuthThrottleTest, EveryFailureOfTheLastWindowCounts)
{
    // Policy: 3 failures within 600 s. Each case is the failure times of one
    // address and whether it then waits.
    struct Case { std::vector<qint64> failures; bool blocked; };
    // The second case shows the window is half-open: a failure exactly 600 s before the last (1000
    // against 1600) no longer counts.
    const Case cases[] = {
        {{1000, 1300, 1599}, true},        // all three within the window
        {{1000, 1300, 1600}, false},       // the first has left the window
        {{1000, 1300, 1600, 1650}, true},  // three again: 1300, 1600, 1650
        {{1000, 1001}, false},
        {{1000, 2000, 3000, 4000}, false}, // far apart: never three at once
    };
    for (const Case &c : cases) {
        AuthThrottle t(AuthThrottle::Policy{3, 600, 10, 40});
        for (qint64 at : c.failures)
            t.recordFailure(a, at);
        EXPECT_EQ(t.blockedFor(a, c.failures.back()) > 0, c.blocked) << "last failure at " << c.failures.back();
    }
}

TEST(AuthorizationHeader, GivesTheUserCode)
{
    const auto basic = [](const QByteArray &credentials) {
        return QStringLiteral("Basic ") + QString::fromLatin1(credentials.toBase64());
    };
    struct Case { QString header; QString code; };
    const Case cases[] = {
        {basic("ABCD1234:"), QStringLiteral("ABCD1234")},
        {basic("ABCD1234:ignored"), QStringLiteral("ABCD1234")},
        {basic("ABCD1234"), QStringLiteral("ABCD1234")},
        {QStringLiteral("basic ") + QString::fromLatin1(QByteArray("x1:").toBase64()), QStringLiteral("x1")},
        {QString(), QString()},
        {QStringLiteral("Bearer abc"), QString()},
        {QStringLiteral("Basic !!!notbase64"), QString()},
        {basic(":"), QString()},
        {basic("ab'cd:"), QString()},
        {basic("ABCD 1234:"), QString()},
        {basic(QByteArray(33, 'A') + ":"), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(userCodeFromAuthorization(c.header), c.code) << c.header.toStdString();
}
