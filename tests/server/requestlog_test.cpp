/*
 * Tests RequestLog, which writes one line per request. A line holds the local time to the
 * millisecond, the peer, the method, a statement or -, rows (- for -1), the time in ms to two
 * decimals and the status. open() appends to a named file, and a default-constructed log writes to
 * standard error. note() writes free text after the same kind of stamp. The tests check the stamp
 * against Qt's clock, the number format against printf and appending to old content. They also
 * check that lines from threads and from fibers on several schedulers arrive whole, once each and
 * in each writer's order, in a file and on a slow pipe.
 */
#include "server/requestlog.h"

#include "platform/fiber/scheduler.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

TEST(RequestLog, TimeTextIsTheLocalTime)
{
    // Qt's own reading of the local time, on both sides of ours.
    const QDateTime before = QDateTime::currentDateTime();
    const QString ours = QString::fromStdString(RequestLog::timeText());
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime parsed = QDateTime::fromString(ours, Qt::ISODateWithMs);
    ASSERT_TRUE(parsed.isValid()) << ours.toStdString();
    // The stamp is 23 characters: ISO date and time with milliseconds and no zone.
    EXPECT_EQ(ours.size(), 23) << ours.toStdString();
    // msecsTo(before) is before minus the stamp. These checks put the stamp no earlier than
    // before, and the next one puts it no later than after.
    EXPECT_GE(parsed.msecsTo(before), -1000) << ours.toStdString() << " before " << before.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_LE(parsed.msecsTo(before), 0);
    EXPECT_GE(parsed.msecsTo(after), 0) << ours.toStdString() << " after " << after.toString(Qt::ISODateWithMs).toStdString();
}

TEST(RequestLog, OneWholeLinePerRequestFromManyThreads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.log"));
    {
        RequestLog log;
        QString error;
        ASSERT_TRUE(log.open(path, &error)) << error.toStdString();
        // 1.254 ms must print as 1.25. A null statement and rows -1 must each print as -.
        log.request(QStringLiteral("127.0.0.1"), QStringLiteral("GetTable"), QStringLiteral("ChatConversation"), 3, 1.254,
                    200);
        log.request(QStringLiteral("10.0.0.2"), QStringLiteral("EchoString"), QString(), -1, 0, 400);
        std::vector<std::thread> threads;
        // Eight threads write 500 lines each into one log with no lock of their own. The file must
        // hold exactly 4002 lines, each matching the full pattern, so none was split, merged or
        // lost.
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 500; ++i)
                    log.request(QStringLiteral("10.0.%1.%2").arg(t).arg(i), QStringLiteral("EchoString"),
                                QStringLiteral("-"), i, 0.5, 200);
            });
        }
        // The joins finish before the log goes out of scope, so every line is written before the
        // file is read.
        for (std::thread &th : threads)
            th.join();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 + 8 * 500);
    // The stamp pattern is a date, T, a time with three-digit milliseconds, then one space.
    const QString stamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + stamp + QStringLiteral("127\\.0\\.0\\.1 GetTable ChatConversation rows=3 ms=1\\.25 status=200$"))
                    .match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + stamp + QStringLiteral("10\\.0\\.0\\.2 EchoString - rows=- ms=0\\.00 status=400$"))
                    .match(lines[1]).hasMatch()) << lines[1].toStdString();
    const QRegularExpression threaded(QStringLiteral("^") + stamp + QStringLiteral("10\\.0\\.\\d\\.\\d+ EchoString - rows=\\d+ ms=0\\.50 status=200$"));
    for (qsizetype i = 2; i < lines.size(); ++i)
        ASSERT_TRUE(threaded.match(lines[i]).hasMatch()) << "line " << i << ": " << lines[i].toStdString();
}

TEST(RequestLog, MillisecondsAreWrittenAsPrintfRoundsThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.log"));
    // Values such as 0.005, 2.675 and 9.995 sit near a rounding tie, and how they print depends on
    // their binary value. The expected text therefore comes from snprintf with %.2f rather than
    // from a fixed string.
    const double values[] = {0, 0.004, 0.005, 0.015, 0.125, 0.375, 1.005, 2.675, 0.994999, 0.995, 9.995, 99.999,
                             1e-9, 123456.789, 1.0 / 3};
    {
        RequestLog log;
        QString error;
        ASSERT_TRUE(log.open(path, &error)) << error.toStdString();
        for (double ms : values)
            log.request(std::string_view("127.0.0.1"), std::string_view("GetTable"), QStringLiteral("TimeServerList"),
                        1, ms, 200);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(std::size(values)));
    for (size_t i = 0; i < std::size(values); ++i) {
        char expected[128];
        std::snprintf(expected, sizeof expected, " 127.0.0.1 GetTable TimeServerList rows=1 ms=%.2f status=200", values[i]);
        EXPECT_TRUE(lines[qsizetype(i)].endsWith(QLatin1String(expected))) << lines[qsizetype(i)].toStdString();
        // The line length must be the 23-character stamp plus the expected tail, so nothing extra
        // lies between them.
        EXPECT_EQ(lines[qsizetype(i)].size(), 23 + qsizetype(std::strlen(expected)));
    }
}

TEST(RequestLog, LinesGoAfterWhatTheFileHeld)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.log"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts with content; both later opens must append after it rather than truncate
        // it.
        f.write("an earlier line\nand another\n");
    }
    // Each run opens, writes a note and a request, then closes the log when log leaves the loop
    // body.
    for (int run = 0; run < 2; ++run) {
        RequestLog log;
        QString error;
        ASSERT_TRUE(log.open(path, &error)) << error.toStdString();
        log.note(QStringLiteral("run %1 first").arg(run));
        log.request(std::string_view("10.0.0.1"), std::string_view("EchoString"), QString(), -1, 0.25, 200);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two old lines, then a note and a request from each of the two runs.
    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("an earlier line"));
    EXPECT_EQ(lines[1], QStringLiteral("and another"));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" run 0 first")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" 10.0.0.1 EchoString - rows=- ms=0.25 status=200")));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral(" run 1 first")));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral(" 10.0.0.1 EchoString - rows=- ms=0.25 status=200")));
}

TEST(RequestLog, FibersLinesAreInTheFileWhenRequestReturnsWholeAndInOrder)
{
    // Fibers on two schedulers write lines, letting each other run between
    // them: every line is in the file when request() returns, each once and
    // whole, and each fiber's lines are in the order it wrote them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.log"));
    // 2 schedulers × 16 fibers × 20 lines gives 640 lines.
    constexpr int kSchedulers = 2, kFibers = 16, kLines = 20;
    // For each fiber, counts its lines that were not in the file right after request() returned;
    // every entry must stay zero.
    std::vector<int> missing(kSchedulers * kFibers, 0);
    {
        RequestLog log;
        QString error;
        ASSERT_TRUE(log.open(path, &error)) << error.toStdString();
        std::vector<std::unique_ptr<qfiber::Scheduler>> schedulers;
        std::vector<std::thread> threads;
        for (int s = 0; s < kSchedulers; ++s) {
            schedulers.push_back(std::make_unique<qfiber::Scheduler>());
            for (int f = 0; f < kFibers; ++f) {
                // Each fiber writes only its own slot of missing, indexed s * kFibers + f, so no
                // two fibers share a counter.
                ASSERT_TRUE(schedulers.back()->spawn([&, s, f] {
                    const std::string peer = "10.1." + std::to_string(s) + "." + std::to_string(f);
                    for (int i = 0; i < kLines; ++i) {
                        // The fiber rereads the whole file and looks for its line including the
                        // newline. The line must therefore be complete in the file when request()
                        // returns.
                        log.request(std::string_view(peer), std::string_view("EchoString"), QString(), i, 0.5, 200);
                        QFile file(path);
                        const std::string expected = " " + peer + " EchoString - rows=" + std::to_string(i)
                                                     + " ms=0.50 status=200\n";
                        if (!file.open(QIODevice::ReadOnly) || !file.readAll().contains(expected.c_str()))
                            ++missing[size_t(s * kFibers + f)];
                        // Yielding lets the other fibers of this scheduler write between this
                        // fiber's lines.
                        qfiber::yield();
                    }
                }));
            }
            // Each scheduler runs its fibers on its own thread, so the two schedulers write at the
            // same time.
            threads.emplace_back([sched = schedulers.back().get()] { sched->run(); });
        }
        // stop() comes right after the threads start, yet the checks below expect all 640 lines.
        // Stopping must therefore let the spawned fibers run to the end.
        for (auto &sched : schedulers)
            sched->stop();
        for (std::thread &t : threads)
            t.join();
    }
    EXPECT_EQ(missing, std::vector<int>(kSchedulers * kFibers, 0));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    ASSERT_TRUE(text.endsWith(QLatin1Char('\n')));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kSchedulers * kFibers * kLines);
    const QRegularExpression line(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} 10\\.1\\.(\\d)\\.(\\d+) EchoString - rows=(\\d+) ms=0\\.50 status=200$"));
    // next holds the rows value that each fiber's next line must carry. Seeing 0 to 19 in order
    // shows the fiber's lines keep their order and none repeats.
    std::vector<int> next(kSchedulers * kFibers, 0);
    for (const QString &l : lines) {
        const QRegularExpressionMatch m = line.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        // The peer's third and fourth numbers are s and f, giving the writer's index s * 16 + f.
        const int who = m.captured(1).toInt() * kFibers + m.captured(2).toInt();
        ASSERT_LT(who, kSchedulers * kFibers) << l.toStdString();
        EXPECT_EQ(m.captured(3).toInt(), next[size_t(who)]) << l.toStdString();
        next[size_t(who)] = m.captured(3).toInt() + 1;
    }
    // Every fiber must end at 20, so none of its lines is missing.
    EXPECT_EQ(next, std::vector<int>(kSchedulers * kFibers, kLines));
}

TEST(RequestLog, FibersLinesOnAPipeStayWhole)
{
    // Standard error on a pipe that a slow reader empties: lines of fibers on
    // four schedulers, each below PIPE_BUF, must come out whole, though a
    // round's lines together would be more than the pipe takes in one write.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);
    // Standard error is saved and pointed at the pipe's write end, so the default RequestLog
    // writes into the pipe; it is restored afterwards.
    const int savedStderr = ::dup(2);
    ASSERT_GE(savedStderr, 0);
    ASSERT_EQ(::dup2(pipeFds[1], 2), 2);
    ::close(pipeFds[1]);

    std::string received;
    // The reader sleeps 100 µs after each read of up to 512 bytes to keep the pipe full. It stops
    // at end of file, which needs every write end closed; restoring standard error closes the last
    // one opened here.
    std::thread reader([&] {
        char buf[512];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            received.append(buf, size_t(n));
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });

    // 4 × 8 × 6 gives 192 lines. The 1900-character statement makes each line nearly 2,000 bytes.
    constexpr int kSchedulers = 4, kFibers = 8, kLines = 6;
    const QString statement(1900, QLatin1Char('s'));
    {
        RequestLog log; // standard error
        std::vector<std::unique_ptr<qfiber::Scheduler>> schedulers;
        std::vector<std::thread> threads;
        for (int s = 0; s < kSchedulers; ++s) {
            schedulers.push_back(std::make_unique<qfiber::Scheduler>());
            for (int f = 0; f < kFibers; ++f) {
                schedulers.back()->spawn([&, s, f] {
                    const std::string peer = "10.2." + std::to_string(s) + "." + std::to_string(f);
                    for (int i = 0; i < kLines; ++i)
                        log.request(std::string_view(peer), std::string_view("GetTable"), statement, i, 1.0, 200);
                });
            }
            threads.emplace_back([sched = schedulers.back().get()] { sched->run(); });
        }
        for (auto &sched : schedulers)
            sched->stop();
        for (std::thread &t : threads)
            t.join();
    }
    ::dup2(savedStderr, 2);
    ::close(savedStderr);
    reader.join();
    ::close(pipeFds[0]);

    // The count must be exact, and every line must match with all 1900 statement characters, so no
    // write was torn or mixed with another.
    const QStringList lines = QString::fromLatin1(received).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), kSchedulers * kFibers * kLines);
    const QRegularExpression line(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} 10\\.2\\.\\d\\.\\d GetTable s{1900} rows=\\d ms=1\\.00 status=200$"));
    for (const QString &l : lines)
        ASSERT_TRUE(line.match(l).hasMatch()) << l.left(120).toStdString();
}
