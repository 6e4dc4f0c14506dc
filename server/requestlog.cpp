#include "server/requestlog.h"

#include "platform/fiber/scheduler.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void append(std::string &out, const QString &text)
{
    out += text.toStdString();
}

void appendNumber(std::string &out, long long n)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

bool appendsToAFile(int fd)
{
    struct stat st{};
    const int flags = ::fcntl(fd, F_GETFL);
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 && (flags & O_APPEND) != 0;
}

// One write per line, or per round of fibers: with O_APPEND the text lands
// whole at the end (and on Linux pwrite() to such a file appends, whatever the
// offset).
void writeAll(int fd, bool positionless, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = positionless ? ::pwrite(fd, text.data() + done, text.size() - done, 0)
                                       : ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
}

std::atomic<quint64> g_nextLogId{1};

// The lines the fibers of one thread made for one log in the current round of
// their scheduler.
struct Pending
{
    int fd = -1;
    bool positionless = false;
    std::string lines;
};

void flushPending(void *arg)
{
    auto *p = static_cast<Pending *>(arg);
    writeAll(p->fd, p->positionless, p->lines);
    p->lines.clear();
}

// By the id of the log: ids are never reused, so a log made where an old one
// was finds nothing of the old one's.
thread_local std::unordered_map<quint64, Pending> t_pending;

} // namespace

RequestLog::RequestLog() : m_id(g_nextLogId++), m_positionless(appendsToAFile(m_fd)) {}

RequestLog::~RequestLog()
{
    if (m_fd > 2)
        ::close(m_fd);
}

bool RequestLog::open(const QString &path, QString *error)
{
    if (path.isEmpty())
        return true;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
    if (fd < 0) {
        *error = QStringLiteral("cannot open the log file %1").arg(path);
        return false;
    }
    m_fd = fd;
    m_positionless = appendsToAFile(fd);
    return true;
}

std::string RequestLog::timeText()
{
    // The text up to the seconds changes once a second: kept per thread, so that
    // no time-zone lookup and no lock is needed for the other lines.
    thread_local time_t cachedSecond = -1;
    thread_local char cached[24] = {};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != cachedSecond) {
        tm local{};
        ::localtime_r(&now.tv_sec, &local);
        std::strftime(cached, sizeof cached, "%Y-%m-%dT%H:%M:%S", &local);
        cachedSecond = now.tv_sec;
    }
    const int ms = int(now.tv_nsec / 1000000) % 1000;
    std::string out(cached);
    out.push_back('.');
    out.push_back(char('0' + ms / 100));
    out.push_back(char('0' + ms / 10 % 10));
    out.push_back(char('0' + ms % 10));
    return out;
}

void RequestLog::request(const QString &peer, const QString &method, const QString &statement, int rows, double ms,
                         int status)
{
    request(peer.toStdString(), method.toStdString(), statement, rows, ms, status);
}

void RequestLog::request(std::string_view peer, std::string_view method, const QString &statement, int rows,
                         double ms, int status)
{
    std::string line;
    line.reserve(128);
    line.append(peer);
    line.push_back(' ');
    line.append(method);
    line.push_back(' ');
    if (statement.isEmpty())
        line.push_back('-');
    else
        append(line, statement);
    line.append(" rows=");
    if (rows < 0)
        line.push_back('-');
    else
        appendNumber(line, rows);
    // As "%.2f" writes it (to_chars with a precision rounds as printf does).
    char msText[32];
    const auto r = std::to_chars(msText, msText + sizeof msText, ms, std::chars_format::fixed, 2);
    line.append(" ms=");
    line.append(msText, r.ptr);
    line.append(" status=");
    appendNumber(line, status);
    write(line);
}

void RequestLog::note(const QString &text)
{
    std::string line = text.toStdString();
    write(line);
}

void RequestLog::write(std::string &line)
{
    // Only a file opened for appending takes a round's lines in one write
    // whole: on a pipe or socket, writes beyond PIPE_BUF of two threads may
    // interleave, so each line goes out by itself there.
    if (m_positionless && qfiber::inFiber()) {
        Pending &p = t_pending[m_id];
        p.fd = m_fd;
        p.positionless = m_positionless;
        p.lines += timeText();
        p.lines.push_back(' ');
        p.lines += line;
        p.lines.push_back('\n');
        qfiber::flushAtRoundEnd(&flushPending, &p);
        return;
    }
    std::string out = timeText();
    out.reserve(out.size() + line.size() + 2);
    out.push_back(' ');
    out += line;
    out.push_back('\n');
    writeAll(m_fd, m_positionless, out);
}
