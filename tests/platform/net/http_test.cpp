/*
 * Tests qnet::httpGet and qnet::prepareCurl against cpp-httplib servers that run on loopback
 * threads. The fixture starts two servers, main and other. Because their ports differ, other is a
 * separate origin for the redirect tests. Its routes check Basic credentials, fail, redirect,
 * stall or echo headers. TestServer records the Authorization header, the request target and a hit
 * count under a mutex, because handlers run on the server thread while the test reads on its own
 * thread. The HTTPS test writes a self-signed certificate with OpenSSL to check certificate and
 * host-name verification.
 */
#include "platform/net/curlsession.h"
#include "platform/net/http.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QThreadPool>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const QString kUser = QStringLiteral("service");
// The non-ASCII letter means the expected header matches only when the credentials are sent as
// UTF-8.
const QString kPassword = QStringLiteral("s3cret-پ");

std::string basicHeader(const QString &user, const QString &password)
{
    // "Basic " followed by the base64 of the UTF-8 bytes of user:password, compared exactly by the
    // /company/view route.
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64().toStdString();
}

// Runs a cpp-httplib server on a free loopback port in its own thread.
class TestServer
{
public:
    // Plain HTTP by default; the HTTPS test passes an httplib::SSLServer, which derives from
    // httplib::Server.
    explicit TestServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : m_server(std::move(server))
    {
    }
    ~TestServer() { stop(); }

    httplib::Server &routes() { return *m_server; }

    void start()
    {
        // The system picks a free port. If binding fails, the assertion returns from start()
        // before any thread exists.
        m_port = m_server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // Spins until the listen loop runs, so a request sent right after start() cannot arrive
        // early.
        while (!m_server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop()
    {
        // Only a started server is stopped and joined, so an explicit stop() followed by the
        // destructor's stop() does no harm.
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }
    int port() const { return m_port; }
    QString url(const char *host, const char *path, const char *scheme = "http") const
    {
        return QStringLiteral("%1://%2:%3%4").arg(QLatin1String(scheme), QLatin1String(host)).arg(m_port).arg(QLatin1String(path));
    }

    // What the server saw, for checks on what the client sent.
    void record(const httplib::Request &req)
    {
        // Called from handlers on the server thread; the getters below take the same lock on the
        // test's thread.
        std::lock_guard lock(m_mutex);
        m_lastAuthorization = req.get_header_value("Authorization");
        m_lastTarget = req.target;
        ++m_hits;
    }
    std::string lastAuthorization()
    {
        std::lock_guard lock(m_mutex);
        return m_lastAuthorization;
    }
    std::string lastTarget()
    {
        std::lock_guard lock(m_mutex);
        return m_lastTarget;
    }
    int hits()
    {
        std::lock_guard lock(m_mutex);
        return m_hits;
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_lastAuthorization;
    std::string m_lastTarget;
    // Counts only routes that call record(), so /loop, /slow, /cookie-set and /echo-headers are
    // not counted.
    int m_hits = 0;
};

class HttpGetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto &r = main.routes();
        r.Get("/company/view", [this](const httplib::Request &req, httplib::Response &res) {
            main.record(req);
            // Any header other than the exact expected one, including none, gets 401 with a Basic
            // challenge. Otherwise the tse_code parameter is echoed inside fixed JSON.
            if (req.get_header_value("Authorization") != basicHeader(kUser, kPassword)) {
                res.status = 401;
                res.set_header("WWW-Authenticate", "Basic realm=\"x\"");
                return;
            }
            res.set_content(std::string("{\"status\":200,\"name\":\"فولاد\",\"tse\":\"") + req.get_param_value("tse_code") + "\"}",
                            "application/json; charset=utf-8");
        });
        r.Get("/fail", [this](const httplib::Request &req, httplib::Response &res) {
            main.record(req);
            res.status = 500;
            res.set_content("{\"error\":\"broken\"}", "application/json");
        });
        r.Get("/same-host", [this](const httplib::Request &req, httplib::Response &res) {
            main.record(req);
            // A relative target on the same server, so the second hop again has to pass the
            // credential check.
            res.set_redirect("/company/view?tse_code=7");
        });
        r.Get("/other-host", [this](const httplib::Request &req, httplib::Response &res) {
            main.record(req);
            // other.url runs when the request arrives, after other.start(), so its port is set.
            // Its host name, localhost, also differs from main's 127.0.0.1.
            res.set_redirect(other.url("localhost", "/landing").toStdString());
        });
        // Redirects to itself without end; only the client's redirect limit stops it.
        r.Get("/loop", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/loop"); });
        r.Get("/slow", [](const httplib::Request &, httplib::Response &res) {
            // 1500 ms is well past the 300 ms timeout that the transport test sets.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        r.Get("/cookie-set", [](const httplib::Request &, httplib::Response &res) {
            res.set_header("Set-Cookie", "session=abc123; Path=/");
            // /echo-headers shows the cookie only if the client stored it and sent it with the
            // redirected request.
            res.set_redirect("/echo-headers");
        });
        r.Get("/echo-headers", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content("agent=" + req.get_header_value("User-Agent") + "\naccept=" + req.get_header_value("Accept")
                                + "\ncookie=" + req.get_header_value("Cookie"),
                            "text/plain");
        });
        other.routes().Get("/landing", [this](const httplib::Request &req, httplib::Response &res) {
            other.record(req);
            res.set_content("landed", "text/plain");
        });
        // All routes, including other's, are registered before either listen thread starts.
        main.start();
        other.start();
    }

    TestServer main;
    TestServer other;
};

TEST_F(HttpGetTest, TheSetUpOnAWorkerAndAFirstRequestBesideItBothHold)
{
    // Only a libcurl that says its set-up is thread-safe gets it on a worker;
    // the curl tool, on the same libcurl, lists that among its features.
    QProcess curlTool;
    curlTool.start(QStringLiteral("curl"), {QStringLiteral("--version")});
    ASSERT_TRUE(curlTool.waitForFinished(10000)) << "the curl tool is part of the test set-up";
    const QString version = QString::fromUtf8(curlTool.readAllStandardOutput());
    const qsizetype featuresAt = version.indexOf(QStringLiteral("\nFeatures:"));
    ASSERT_GE(featuresAt, 0) << version.toStdString();
    // The offset 10 skips "\nFeatures:", which is one newline and nine characters. The text up to
    // the next newline is the feature list, split on blanks.
    const QStringList features = version.mid(featuresAt + 10).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EXPECT_EQ(qnet::prepareCurl(), features.contains(QStringLiteral("threadsafe")));
    // The first request of the process, while the worker may still set up.
    const qnet::HttpReply reply = qnet::httpGet(main.url("127.0.0.1", "/company/view?tse_code=IRO1"), kUser, kPassword);
    ASSERT_TRUE(reply.ok()) << reply.error.message.toStdString();
    EXPECT_EQ(QString::fromUtf8(reply.body), QStringLiteral("{\"status\":200,\"name\":\"فولاد\",\"tse\":\"IRO1\"}"));
    // Waits for every task on the global pool, so the next request runs only after any of them has
    // finished.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(qnet::httpGet(main.url("127.0.0.1", "/company/view?tse_code=IRO1"), kUser, kPassword).ok());
}

TEST_F(HttpGetTest, SendsBasicCredentialsWithTheFirstRequest)
{
    const qnet::HttpReply reply = qnet::httpGet(main.url("127.0.0.1", "/company/view?group_id=1&tse_code=IRO1"), kUser, kPassword);
    ASSERT_TRUE(reply.ok()) << reply.error.message.toStdString();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(QString::fromUtf8(reply.body), QStringLiteral("{\"status\":200,\"name\":\"فولاد\",\"tse\":\"IRO1\"}"));
    // A single hit means the credentials went with the first request rather than after a 401
    // challenge.
    EXPECT_EQ(main.hits(), 1); // no round trip for a challenge
    // The credentials travel in the header only, never in the request target.
    EXPECT_EQ(main.lastTarget().find("s3cret"), std::string::npos);
}

TEST_F(HttpGetTest, StatusErrorsAreFailuresThatKeepTheBody)
{
    struct Case { const char *path; QString user; QString password; int status; };
    // An empty user and password get 401 just like a wrong password, and both count as HttpStatus
    // failures with error.code equal to the status.
    const Case cases[] = {
        {"/fail", kUser, kPassword, 500},
        {"/company/view", kUser, QStringLiteral("wrong"), 401},
        {"/company/view", QString(), QString(), 401},
        {"/missing", kUser, kPassword, 404},
    };
    for (const Case &c : cases) {
        const qnet::HttpReply reply = qnet::httpGet(main.url("127.0.0.1", c.path), c.user, c.password);
        EXPECT_FALSE(reply.ok()) << c.path;
        EXPECT_EQ(reply.status, c.status) << c.path;
        EXPECT_EQ(reply.error.kind, qnet::NetErrorKind::HttpStatus) << c.path;
        EXPECT_EQ(reply.error.code, c.status) << c.path;
        EXPECT_TRUE(reply.error.message.contains(QString::number(c.status))) << reply.error.message.toStdString();
        EXPECT_FALSE(reply.error.message.contains(kPassword));
    }
    // A failing status still hands back the server's body.
    EXPECT_EQ(qnet::httpGet(main.url("127.0.0.1", "/fail"), kUser, kPassword).body, QByteArray("{\"error\":\"broken\"}"));
}

TEST_F(HttpGetTest, RedirectKeepsCredentialsOnlyOnTheSameHost)
{
    const qnet::HttpReply same = qnet::httpGet(main.url("127.0.0.1", "/same-host"), kUser, kPassword);
    ASSERT_TRUE(same.ok()) << same.error.message.toStdString();
    // The tse value 7 only comes from the second hop passing the credential check, so the
    // credentials followed the same-host redirect.
    EXPECT_TRUE(same.body.contains("\"tse\":\"7\""));

    const qnet::HttpReply away = qnet::httpGet(main.url("127.0.0.1", "/other-host"), kUser, kPassword);
    ASSERT_TRUE(away.ok()) << away.error.message.toStdString();
    EXPECT_EQ(away.body, QByteArray("landed"));
    EXPECT_EQ(other.hits(), 1);
    // other was reached once with no Authorization header, while main's request, the last it saw,
    // carried the credentials.
    EXPECT_EQ(other.lastAuthorization(), std::string());
    EXPECT_EQ(main.lastAuthorization(), basicHeader(kUser, kPassword));
}

TEST_F(HttpGetTest, SendsTheGivenHeadersAndKeepsCookiesOnlyWhenAsked)
{
    struct Case { bool cookies; const char *expectedCookie; };
    const Case cases[] = {{true, "session=abc123"}, {false, ""}};
    for (const Case &c : cases) {
        qnet::HttpOptions options;
        options.userAgent = "Agent/1.0 (test)";
        options.headers = {"Accept: text/html;q=0.9"};
        options.cookies = c.cookies;
        // With empty credentials, the options alone decide the User-Agent, the extra Accept header
        // and cookie handling.
        const qnet::HttpReply reply = qnet::httpGet(main.url("127.0.0.1", "/cookie-set"), {}, {}, options);
        ASSERT_TRUE(reply.ok()) << reply.error.message.toStdString();
        const QByteArray expected = QByteArray("agent=Agent/1.0 (test)\naccept=text/html;q=0.9\ncookie=") + c.expectedCookie;
        EXPECT_EQ(reply.body, expected) << "cookies " << c.cookies;
    }
}

TEST_F(HttpGetTest, RedirectsCanBeRefused)
{
    qnet::HttpOptions noRedirects;
    noRedirects.followRedirects = false;
    const qnet::HttpReply reply = qnet::httpGet(main.url("127.0.0.1", "/other-host"), kUser, kPassword, noRedirects);
    // The 302 response itself is returned, and other is never contacted.
    EXPECT_EQ(reply.status, 302);
    EXPECT_EQ(other.hits(), 0);
}

TEST_F(HttpGetTest, SameOriginRedirectsOnly)
{
    qnet::HttpOptions sameOrigin;
    sameOrigin.sameOriginRedirectsOnly = true;
    const qnet::HttpReply same = qnet::httpGet(main.url("127.0.0.1", "/same-host"), kUser, kPassword, sameOrigin);
    ASSERT_TRUE(same.ok()) << same.error.message.toStdString();
    EXPECT_TRUE(same.body.contains("\"tse\":\"7\""));
    EXPECT_EQ(main.lastAuthorization(), basicHeader(kUser, kPassword)); // the second hop carried them too
    EXPECT_EQ(main.lastTarget(), "/company/view?tse_code=7");

    // Another port on the same address is another origin: refused before it is asked.
    const qnet::HttpReply away = qnet::httpGet(main.url("127.0.0.1", "/other-host"), kUser, kPassword, sameOrigin);
    EXPECT_FALSE(away.ok());
    // The refusal is a Redirect failure that keeps the 302 status. Its message names neither the
    // password nor the refused port.
    EXPECT_EQ(away.error.kind, qnet::NetErrorKind::Redirect);
    EXPECT_EQ(away.status, 302);
    EXPECT_EQ(other.hits(), 0);
    EXPECT_FALSE(away.error.message.contains(kPassword));
    EXPECT_FALSE(away.error.message.contains(QString::number(other.port())));

    // A loop ends at the limit.
    sameOrigin.maxRedirects = 3;
    // With maxRedirects set to 3, /loop fails as Redirect.
    const qnet::HttpReply loop = qnet::httpGet(main.url("127.0.0.1", "/loop"), kUser, kPassword, sameOrigin);
    EXPECT_EQ(loop.error.kind, qnet::NetErrorKind::Redirect);
}

TEST_F(HttpGetTest, TransportFailuresAreReported)
{
    qnet::HttpOptions quick;
    quick.timeoutMs = 300;
    const qnet::HttpReply slow = qnet::httpGet(main.url("127.0.0.1", "/slow"), kUser, kPassword, quick);
    EXPECT_EQ(slow.error.kind, qnet::NetErrorKind::Timeout) << slow.error.message.toStdString();

    const int closedPort = other.port();
    other.stop();
    // After stop() nothing listens on that port, so the connection is refused and reported as
    // Connect.
    const qnet::HttpReply refused = qnet::httpGet(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort), kUser, kPassword);
    EXPECT_EQ(refused.error.kind, qnet::NetErrorKind::Connect) << refused.error.message.toStdString();
    EXPECT_FALSE(refused.error.message.isEmpty());

    // An ftp URL, a file URL and a string with no scheme are refused as InvalidArgument, using the
    // default credentials and options.
    for (const char *url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "no scheme"})
        EXPECT_EQ(qnet::httpGet(QString::fromLatin1(url)).error.kind, qnet::NetErrorKind::InvalidArgument) << url;
}

// A self-signed certificate for the name localhost, written as PEM files.
bool writeSelfSignedCertificate(const QString &certPath, const QString &keyPath)
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *cert = X509_new();
    if (!key || !cert)
        return false;
    // Version value 2 stands for X.509 v3, which is needed for the extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from a minute ago to an hour ahead, so the certificate is already valid when the test
    // connects.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"), -1, -1, 0);
    // Issuer equals subject, and the certificate's own key signs it below, which makes it
    // self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    const std::pair<int, const char *> extensions[] = {
        {NID_subject_alt_name, "DNS:localhost"},
        {NID_basic_constraints, "critical,CA:TRUE"},
    };
    for (const auto &[nid, value] : extensions) {
        X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    bool ok = X509_sign(cert, key, EVP_sha256()) > 0;
    FILE *c = std::fopen(QFile::encodeName(certPath).constData(), "w");
    FILE *k = std::fopen(QFile::encodeName(keyPath).constData(), "w");
    // Succeeds only if signing, opening both files and both PEM writes all worked; open files are
    // closed either way.
    ok = ok && c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c)
        std::fclose(c);
    if (k)
        std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

TEST(HttpsGet, VerifiesTheServerCertificate)
{
    QTemporaryDir dir;
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    ASSERT_TRUE(writeSelfSignedCertificate(certPath, keyPath));

    TestServer server(std::make_unique<httplib::SSLServer>(QFile::encodeName(certPath).constData(),
                                                           QFile::encodeName(keyPath).constData()));
    server.routes().Get("/view", [&](const httplib::Request &req, httplib::Response &res) {
        server.record(req);
        res.set_content("{\"status\":200}", "application/json");
    });
    server.start();

    // Not among the trusted roots: refused before anything is sent.
    const qnet::HttpReply untrusted = qnet::httpGet(server.url("localhost", "/view", "https"), kUser, kPassword);
    // Without the certificate among the trusted roots, the handshake fails as Tls and no request
    // reaches the handler.
    EXPECT_EQ(untrusted.error.kind, qnet::NetErrorKind::Tls) << untrusted.error.message.toStdString();
    EXPECT_EQ(server.hits(), 0);

    qnet::HttpOptions trusting;
    trusting.caFile = certPath;
    const qnet::HttpReply trusted = qnet::httpGet(server.url("localhost", "/view", "https"), kUser, kPassword, trusting);
    ASSERT_TRUE(trusted.ok()) << trusted.error.message.toStdString();
    EXPECT_EQ(trusted.body, QByteArray("{\"status\":200}"));
    // With caFile trusting it, the request goes through and carries the Basic credentials.
    EXPECT_EQ(server.lastAuthorization(), basicHeader(kUser, kPassword));

    // Trusted, but issued for another name than the one asked for.
    const qnet::HttpReply wrongName = qnet::httpGet(server.url("127.0.0.1", "/view", "https"), kUser, kPassword, trusting);
    EXPECT_EQ(wrongName.error.kind, qnet::NetErrorKind::Tls) << wrongName.error.message.toStdString();
}

} // namespace
