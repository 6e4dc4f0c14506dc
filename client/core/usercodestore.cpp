#include "client/core/usercodestore.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kFileName[] = "usercode.qvl";

// A regular file of this user's own, private to it, with no other name, whose
// bytes are `data`: what a save of `data` would leave.
bool holdsExactly(const QByteArray &path, const QByteArray &data)
{
    // The checks are made on the file opened, so that they and the read see
    // the same file; a symbolic link is not opened. O_NONBLOCK: a FIFO put
    // there must not hold the start.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & 07777) != (S_IRUSR | S_IWUSR) || info.st_nlink != 1 || info.st_size != data.size()) {
        ::close(fd);
        return false;
    }
    QByteArray bytes(data.size() + 1, Qt::Uninitialized);
    const ssize_t got = ::read(fd, bytes.data(), size_t(bytes.size()));
    ::close(fd);
    return got == data.size() && std::memcmp(bytes.constData(), data.constData(), size_t(got)) == 0;
}

} // namespace

bool UserCodeStore::isValidCode(const QString &code)
{
    if (code.size() != CodeLength)
        return false;
    const QString letters = alphabet();
    for (QChar c : code) {
        if (!letters.contains(c))
            return false;
    }
    return true;
}

QString UserCodeStore::normalise(const QString &typed)
{
    QString out;
    for (QChar c : typed) {
        if (!c.isSpace())
            out.append(c.toUpper());
    }
    return out;
}

QString UserCodeStore::filePath(const QString &folder)
{
    return QDir(folder).filePath(QLatin1String(kFileName));
}

QString UserCodeStore::load(const QString &folder, Status *status)
{
    Status dummy;
    Status &st = status ? *status : dummy;
    const QString path = filePath(folder);
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) != 0) {
        st = errno == ENOENT ? Status::Missing : Status::Unreadable;
        return {};
    }
    if (!S_ISREG(info.st_mode) || info.st_size > 256) {
        st = Status::Malformed;
        return {};
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(native.constData(), S_IRUSR | S_IWUSR);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        st = Status::Unreadable;
        return {};
    }
    const QString code = QString::fromUtf8(f.readAll()).trimmed();
    if (!isValidCode(code)) {
        st = Status::Malformed;
        return {};
    }
    st = Status::Ok;
    return code;
}

bool UserCodeStore::save(const QString &folder, const QString &code, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!isValidCode(code))
        return fail(QStringLiteral("not a user code"));
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create %1").arg(folder));
    const QString path = filePath(folder);
    const QByteArray temp = QFile::encodeName(path + QStringLiteral(".new"));
    ::unlink(temp.constData());
    const QByteArray data = code.toLatin1() + '\n';
    // The start signs in with the stored code: a file that already holds it,
    // as a rewrite would leave it, is not written again (a rewrite waits for
    // the disk).
    if (holdsExactly(QFile::encodeName(path), data))
        return true;
    // Created private from the start: the code is never readable by others,
    // not even for a moment.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const bool written = ::write(fd, data.constData(), size_t(data.size())) == data.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(temp.constData());
        return fail(reason);
    }
    return true;
}

void UserCodeStore::remove(const QString &folder)
{
    QFile::remove(filePath(folder));
}
