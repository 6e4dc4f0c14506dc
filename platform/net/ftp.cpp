#include "platform/net/ftp.h"

#include "platform/net/curlsession.h"

#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

namespace qnet {

namespace {

struct TransferState
{
    QSaveFile *file = nullptr;
    const FtpProgress *progress = nullptr;
    qint64 received = 0;
    bool writeFailed = false;
};

size_t onData(char *data, size_t size, size_t count, void *user)
{
    auto *state = static_cast<TransferState *>(user);
    const qint64 n = static_cast<qint64>(size * count);
    if (state->file->write(data, n) != n) {
        state->writeFailed = true;
        return 0;
    }
    state->received += n;
    return size * count;
}

int onProgress(void *user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto *state = static_cast<TransferState *>(user);
    if (!*state->progress)
        return 0;
    return (*state->progress)(static_cast<qint64>(now), total > 0 ? static_cast<qint64>(total) : -1) ? 0 : 1;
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

} // namespace

FtpResult ftpDownload(const FtpRequest &request)
{
    FtpResult result;
    if (request.host.trimmed().isEmpty() || request.remotePath.isEmpty() || request.remotePath.endsWith(QLatin1Char('/'))
        || request.localPath.isEmpty() || request.port <= 0 || request.port > 65535) {
        result.error = {NetErrorKind::InvalidArgument, 0, QStringLiteral("incomplete FTP request")};
        return result;
    }

    QSaveFile file(request.localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = {NetErrorKind::LocalFile, static_cast<int>(file.error()), file.errorString()};
        return result;
    }

    CurlSession session;
    CURL *h = session.handle();
    if (!h) {
        file.cancelWriting();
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
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    if (request.stallTimeoutSec > 0) {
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
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);

    result.error = session.perform();
    result.received = state.received;
    curl_off_t size = -1;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) == CURLE_OK && size >= 0)
        result.remoteSize = static_cast<qint64>(size);

    if (result.error.ok() && result.remoteSize >= 0 && result.received != result.remoteSize)
        result.error = {NetErrorKind::Protocol, CURLE_PARTIAL_FILE,
                        QStringLiteral("received %1 of %2 bytes").arg(result.received).arg(result.remoteSize)};
    if (state.writeFailed)
        result.error = {NetErrorKind::LocalFile, static_cast<int>(file.error()), file.errorString()};

    if (!result.error.ok()) {
        file.cancelWriting();
        return result;
    }
    if (!file.commit())
        result.error = {NetErrorKind::LocalFile, static_cast<int>(file.error()), file.errorString()};
    return result;
}

} // namespace qnet
