/*
 * Downloads one FTP file through a single libcurl session: a body-less request first learns the
 * size, then the same handle fetches the file. The data goes either into a QSaveFile committed
 * only on success, or appended to a partial file that is renamed over the target once complete.
 * TransferState is shared by the write and progress callbacks and carries the resume offset, the
 * announced size and the byte count. ftpDownload checks the request before any file is opened.
 */
#include "platform/net/ftp.h"

#include "platform/net/curlsession.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qnet {

namespace {

// Lives on transfer's stack through both perform calls; both callbacks get its address.
struct TransferState
{
    QIODevice *file = nullptr;
    const FtpProgress *progress = nullptr;
    qint64 offset = 0;   // what a resumed file held before
    qint64 size = -1;    // the SIZE answer, -1 when the server gave none
    qint64 received = 0; // what this transfer brought
    bool writeFailed = false;
};

size_t onData(char *data, size_t size, size_t count, void *user)
{
    auto *state = static_cast<TransferState *>(user);
    const qint64 n = static_cast<qint64>(size * count);
    // Returning 0 on a short write makes libcurl stop with CURLE_WRITE_ERROR; writeFailed lets
    // transfer report the file's own error text instead.
    if (state->file->write(data, n) != n) {
        state->writeFailed = true;
        return 0;
    }
    state->received += n;
    return size * count;
}

// What libcurl passes on while it asks for the size ("Content-Length: ...",
// as headers and as data) is not the file.
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

int onProgress(void *user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto *state = static_cast<TransferState *>(user);
    if (!*state->progress)
        return 0;
    // libcurl counts a resumed transfer from its offset.
    const qint64 received = state->offset + static_cast<qint64>(now);
    // Example: 400 bytes held before, libcurl at now 100 of total 600, no SIZE answer: received
    // 500, size 1000. A false from the callback returns 1, which aborts with
    // CURLE_ABORTED_BY_CALLBACK, mapped to Cancelled.
    qint64 size = state->size;
    if (size < 0 && total > 0)
        size = state->offset + static_cast<qint64>(total);
    return (*state->progress)(received, size) ? 0 : 1;
}

QByteArray ftpUrl(const FtpRequest &r)
{
    QString host = r.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // IPv6 literal
    QByteArray url = QByteArrayLiteral("ftp://") + QUrl::toAce(host);
    if (url.endsWith("://")) // toAce refuses literals; keep them as given
        url += host.toUtf8();
    url += ':' + QByteArray::number(r.port) + '/';
    QString path = r.remotePath;
    if (path.startsWith(QLatin1Char('/'))) {
        url += "%2F"; // absolute path: start from the root, not the login folder
        path.remove(0, 1);
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    QByteArrayList encoded;
    for (const QString &part : parts)
        encoded << QUrl::toPercentEncoding(part);
    url += encoded.join('/');
    return url;
}

// Empties the partial file so the next attempt writes from byte 0; in Append mode later writes
// land at its new end.
NetError truncated(QFile &part)
{
    if (part.resize(0))
        return {};
    return {NetErrorKind::LocalFile, static_cast<int>(part.error()), part.errorString()};
}

// Asks for the file's size (SIZE), then fetches it into `file`. With `partial`
// (which is `file`) the transfer resumes after what it holds, or starts it
// afresh when it is longer than the remote file.
FtpResult transfer(const FtpRequest &request, QIODevice &file, QFile *partial)
{
    FtpResult result;
    CurlSession session;
    CURL *h = session.handle();
    // perform() on a session without a handle returns the creation failure.
    if (!h) {
        result.error = session.perform();
        return result;
    }
    TransferState state;
    state.file = &file;
    state.progress = &request.progress;

    const QByteArray url = ftpUrl(request);
    const QByteArray user = request.user.toUtf8();
    const QByteArray password = request.password.toUtf8();
    const QByteArray caFile = request.caFile.toLocal8Bit();

    session.setTimeouts(request.connectTimeoutMs, request.timeoutMs);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    if (!request.user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);     // binary
    curl_easy_setopt(h, CURLOPT_FTPPORT, nullptr);     // passive
    // SINGLECWD sends one CWD to the whole directory, then RETR of the file name.
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    if (request.stallTimeoutSec > 0) {
        // Less than 1 byte per second for stallTimeoutSec seconds ends the transfer with a
        // time-out.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stallTimeoutSec));
    }
    if (request.requireTls) {
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!request.caFile.isEmpty())
            curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    }

    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, discard);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);

    // The size first, on the connection that then carries the file.
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    result.error = session.perform();
    if (!result.error.ok())
        return result;
    curl_off_t size = -1;
    // A server without SIZE leaves state.size at -1, which turns off the size checks below.
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) == CURLE_OK && size >= 0)
        state.size = static_cast<qint64>(size);

    qint64 offset = partial ? partial->size() : 0;
    // Example: the partial file holds 1200 bytes, the server says 1000: the file is emptied and
    // the download starts at 0.
    if (partial && state.size >= 0 && offset > state.size) {
        // More than the server has: not the same file.
        result.error = truncated(*partial);
        if (!result.error.ok())
            return result;
        offset = 0;
    }
    state.offset = offset;
    result.resumedFrom = offset;
    result.remoteSize = state.size;
    // Held and announced sizes agree, so no second request is sent; the empty error lets the
    // caller rename the partial file.
    if (partial && offset > 0 && offset == state.size) {
        // Whole already.
        if (request.progress)
            request.progress(offset, state.size);
        return result;
    }

    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);
    // libcurl sends REST with this offset before RETR, so only the bytes after it arrive.
    curl_easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(offset));
    result.error = session.perform();
    // With no SIZE answer the check above could not catch an overlong partial file, so libcurl's
    // resume failure is the signal; the retry from 0 happens once, and a second failure is
    // returned as it is.
    if (partial && offset > 0 && result.error.code == CURLE_BAD_DOWNLOAD_RESUME) {
        // A server without SIZE and a partial file longer than its file.
        result.error = truncated(*partial);
        if (!result.error.ok())
            return result;
        offset = state.offset = result.resumedFrom = 0;
        state.received = 0;
        curl_easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(0));
        result.error = session.perform();
    }
    result.received = state.received;
    // Without SIZE, the length libcurl saw counts from the offset, so the offset is added back.
    if (result.remoteSize < 0 && curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) == CURLE_OK && size >= 0)
        result.remoteSize = offset + static_cast<qint64>(size);

    // Example: offset 400 and 500 received against 1000 give "received 900 of 1000 bytes" as a
    // Protocol error although libcurl reported success.
    if (result.error.ok() && result.remoteSize >= 0 && offset + result.received != result.remoteSize)
        result.error = {NetErrorKind::Protocol, CURLE_PARTIAL_FILE,
                        QStringLiteral("received %1 of %2 bytes").arg(offset + result.received).arg(result.remoteSize)};
    // Checked last so that a local write failure replaces whatever error libcurl gave for the
    // stopped transfer.
    if (state.writeFailed)
        result.error = {NetErrorKind::LocalFile, 0, file.errorString()};
    return result;
}

FtpResult resumingDownload(const FtpRequest &request)
{
    FtpResult result;
    QFile part(request.partialPath);
    if (!part.open(QIODevice::ReadWrite | QIODevice::Append)) {
        result.error = {NetErrorKind::LocalFile, static_cast<int>(part.error()), part.errorString()};
        return result;
    }
    result = transfer(request, part, &part);
    if (!part.flush() && result.error.ok())
        result.error = {NetErrorKind::LocalFile, static_cast<int>(part.error()), part.errorString()};
    part.close();
    if (!result.error.ok())
        return result;
    // The whole file: it replaces the target in one step.
    if (std::rename(QFile::encodeName(request.partialPath).constData(),
                    QFile::encodeName(request.localPath).constData()) != 0)
        result.error = {NetErrorKind::LocalFile, errno, QString::fromLocal8Bit(std::strerror(errno))};
    return result;
}

} // namespace

FtpResult ftpDownload(const FtpRequest &request)
{
    FtpResult result;
    if (request.host.trimmed().isEmpty() || request.remotePath.isEmpty() || request.remotePath.endsWith(QLatin1Char('/'))
        || request.localPath.isEmpty() || request.port <= 0 || request.port > 65535) {
        result.error = {NetErrorKind::InvalidArgument, 0, QStringLiteral("incomplete FTP request")};
        return result;
    }
    if (!request.partialPath.isEmpty())
        return resumingDownload(request);

    // QSaveFile writes to a temporary file beside the target; commit() replaces the target, and
    // cancelWriting() drops the temporary file.
    QSaveFile file(request.localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = {NetErrorKind::LocalFile, static_cast<int>(file.error()), file.errorString()};
        return result;
    }
    result = transfer(request, file, nullptr);
    if (!result.error.ok()) {
        file.cancelWriting();
        return result;
    }
    if (!file.commit())
        result.error = {NetErrorKind::LocalFile, static_cast<int>(file.error()), file.errorString()};
    return result;
}

} // namespace qnet
