/*
 * Checks the network-time and connectivity helpers using a local SNTP responder on a free port and
 * a connectivity override. Tests change the port, the timeout or the override, and TearDown
 * restores all three so that every test starts from the defaults.
 */
#include "common/sysfuncs.h"

#include "platform/sys/connectivity.h"
#include "sntpresponder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>

namespace {

// 2025-01-01 00:00:00 UTC.
constexpr qint64 kAnswerUnixMs = 1735689600000LL;

class SysFuncsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The first test reads these defaults, so without this reset a previous test's responder
        // port or 250 ms timeout would leak into it.
        SysFuncs::setTimeServerPort(123);
        SysFuncs::setTimeServerTimeoutMs(5000);
        qsys::setConnectedOverride(std::nullopt);
    }
};

TEST_F(SysFuncsTest, AsksTheStandardPortAndWaitsFiveSeconds)
{
    EXPECT_EQ(SysFuncs::timeServerPort(), 123);
    EXPECT_EQ(SysFuncs::timeServerTimeoutMs(), 5000);
}

TEST_F(SysFuncsTest, InternetTimeIsTheServersLocalDateTime)
{
    SntpResponder server(QStringLiteral("127.0.0.1"), 0, kAnswerUnixMs);
    ASSERT_TRUE(server.ok());
    SysFuncs::setTimeServerPort(server.port());
    const QDateTime local = QDateTime::fromSecsSinceEpoch(1735689600LL);
    // The expected value is the day count from 1899-12-30 plus the fraction of the local day. In a
    // UTC zone this is 45658.0, and in UTC+03:30 it is about 45658.146. The tolerance is one
    // second.
    const double expected = QDate(1899, 12, 30).daysTo(local.date()) + local.time().msecsSinceStartOfDay() / 86400000.0;
    EXPECT_NEAR(GetInternetTime(QStringLiteral(" 127.0.0.1 ")), expected, 1.0 / 86400.0);
}

TEST_F(SysFuncsTest, UnansweredRequestGivesZeroAfterTheTimeout)
{
    SntpResponder server(QStringLiteral("127.0.0.1"), 0, 0);
    ASSERT_TRUE(server.ok());
    SysFuncs::setTimeServerPort(server.port());
    SysFuncs::setTimeServerTimeoutMs(250);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(GetInternetTime(QStringLiteral("127.0.0.1")), 0.0);
    // The 10 ms margin below the 250 ms timeout allows for timer granularity.
    EXPECT_GE(timer.elapsed(), 240);
    EXPECT_EQ(GetInternetTime(QString()), 0.0);
}

TEST_F(SysFuncsTest, IsConnectedFollowsTheSystemLibrary)
{
    qsys::setConnectedOverride(false);
    EXPECT_FALSE(IsConnected());
    qsys::setConnectedOverride(true);
    EXPECT_TRUE(IsConnected());
}

} // namespace
