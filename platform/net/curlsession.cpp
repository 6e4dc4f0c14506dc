/*
 * Wraps one libcurl easy handle per transfer and maps libcurl result codes onto NetError kinds.
 * Library set-up goes through one once-guarded function, reached by the constructor or earlier
 * through prepareCurl on a pool worker. A caller builds a session, sets its options on the handle,
 * then calls perform(), which returns a NetError whose text prefers libcurl's detailed buffer.
 */
#include "platform/net/curlsession.h"

#include <QThreadPool>

#include <curl/curl.h>

#include <mutex>

namespace qnet {

namespace {

// Callers on any thread pass the same once_flag, so curl_global_init runs once, and later callers
// block until that first run has returned.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

bool prepareCurl()
{
    // Without the thread-safe feature bit the set-up is left to the first CurlSession, which runs
    // it on its own thread.
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    if (!info || !(info->features & CURL_VERSION_THREADSAFE))
        return false;
    // The set-up runs once: a first user on another thread waits for this one,
    // and finds it done.
    QThreadPool::globalInstance()->start([] { globalInit(); });
    // True only means the set-up was queued on the pool, not that it has finished.
    return true;
}

namespace {

// Only the codes the callers tell apart are named; CURLE_OK becomes None and every other code
// becomes Other.
NetErrorKind kindOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return NetErrorKind::None;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
        return NetErrorKind::InvalidArgument;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NetErrorKind::Resolve;
    case CURLE_COULDNT_CONNECT:
        return NetErrorKind::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return NetErrorKind::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_USE_SSL_FAILED:
        return NetErrorKind::Tls;
    case CURLE_HTTP_RETURNED_ERROR:
        return NetErrorKind::HttpStatus;
    case CURLE_LOGIN_DENIED:
        return NetErrorKind::Login;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return NetErrorKind::RemoteFile;
    case CURLE_WRITE_ERROR:
        return NetErrorKind::LocalFile;
    case CURLE_ABORTED_BY_CALLBACK:
        return NetErrorKind::Cancelled;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return NetErrorKind::Protocol;
    default:
        return NetErrorKind::Other;
    }
}

} // namespace

CurlSession::CurlSession()
{
    globalInit();
    m_handle = curl_easy_init();
    // The buffer lives as long as the handle, so libcurl can write into it on any later failure.
    if (m_handle)
        curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_errorBuffer);
}

CurlSession::~CurlSession()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
}

void CurlSession::setTimeouts(int connectTimeoutMs, int totalTimeoutMs)
{
    // Negative time-outs are clamped to 0 before they reach libcurl; keep-alive probes start after
    // 5 s idle and repeat every 5 s.
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(qMax(0, connectTimeoutMs)));
    curl_easy_setopt(m_handle, CURLOPT_TIMEOUT_MS, static_cast<long>(qMax(0, totalTimeoutMs)));
    curl_easy_setopt(m_handle, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(m_handle, CURLOPT_TCP_KEEPIDLE, 5L);
    curl_easy_setopt(m_handle, CURLOPT_TCP_KEEPINTVL, 5L);
}

NetError CurlSession::perform()
{
    if (!m_handle)
        return {NetErrorKind::Other, CURLE_FAILED_INIT, QStringLiteral("could not create a network session")};
    // Cleared so that text from an earlier run on this handle is not reported; when libcurl leaves
    // it empty, its generic text for the code is used.
    m_errorBuffer[0] = '\0';
    const CURLcode rc = curl_easy_perform(m_handle);
    if (rc == CURLE_OK)
        return {};
    QString text = QString::fromUtf8(m_errorBuffer).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(rc));
    return {kindOf(rc), static_cast<int>(rc), text};
}

} // namespace qnet
