#include "common/sysfuncs.h"

#include "platform/sys/connectivity.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// 2025-01-01 00:00:00 UTC as NTP seconds.
constexpr quint64 kNtpSeconds = 1735689600ULL + 2208988800ULL;

// Answers every request with a server reply for kNtpSeconds, or stays silent.
class TimeResponder
{
public:
    explicit TimeResponder(bool answer) : m_answer(answer)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~TimeResponder()
    {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    quint16 port() const { return m_port; }

private:
    void run()
    {
        while (!m_stop) {
            pollfd pfd{m_fd, POLLIN, 0};
            if (poll(&pfd, 1, 20) <= 0)
                continue;
            unsigned char rq[48];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            if (recvfrom(m_fd, rq, sizeof rq, 0, reinterpret_cast<sockaddr *>(&from), &len) < 48 || !m_answer)
                continue;
            unsigned char p[48] = {};
            p[0] = (4 << 3) | 4;
            p[1] = 1;
            std::memcpy(p + 24, rq + 40, 8);
            for (int at : {32, 40})
                for (int i = 0; i < 4; ++i)
                    p[at + i] = static_cast<unsigned char>(kNtpSeconds >> (24 - 8 * i));
            sendto(m_fd, p, sizeof p, 0, reinterpret_cast<sockaddr *>(&from), len);
        }
    }

    bool m_answer;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class SysFuncsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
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
    TimeResponder server(true);
    SysFuncs::setTimeServerPort(server.port());
    const QDateTime local = QDateTime::fromSecsSinceEpoch(1735689600LL);
    const double expected = QDate(1899, 12, 30).daysTo(local.date()) + local.time().msecsSinceStartOfDay() / 86400000.0;
    EXPECT_NEAR(GetInternetTime(QStringLiteral(" 127.0.0.1 ")), expected, 1.0 / 86400.0);
}

TEST_F(SysFuncsTest, UnansweredRequestGivesZeroAfterTheTimeout)
{
    TimeResponder server(false);
    SysFuncs::setTimeServerPort(server.port());
    SysFuncs::setTimeServerTimeoutMs(250);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(GetInternetTime(QStringLiteral("127.0.0.1")), 0.0);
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
