/*
 * Builds one shared client environment for the whole test program: a temporary folder with the XDG
 * data and config folders, a test database, a test server (optionally with the company-data REST
 * service), a settings file, the application's forms and a signed-in user. instance() creates it
 * on first call and registers a gtest Environment whose TearDown deletes it at program end.
 * enableCompanyService must come before that first call, because setUp reads the stored options
 * then. Any setup failure prints the reason and ends the process with status 1.
 */
#include "clienttestenv.h"

#include "client/core/formcreation.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/programexit.h"
#include "client/core/startfrm.h"
#include "tests/integration/support/testcertificate.h"

#include <QTimer>
#include "common/settings.h"
#include "platform/sys/syslanguage.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <optional>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The single environment, whether setUp finished, and the options enableCompanyService stored.
// Being in an anonymous namespace, they are reachable only from this file.
ClientTestEnv *g_env = nullptr;
bool g_up = false;
std::optional<ClientTestEnv::CompanyService> g_companyService;

// Tears the environment down at the end of the test program, while the
// application object still exists.
class ClientTestEnvironment final : public ::testing::Environment
{
public:
    // gtest calls this after all tests. g_up goes false so isUp reports the environment gone.
    void TearDown() override
    {
        delete g_env;
        g_env = nullptr;
        g_up = false;
    }
};

// Used when setup fails. std::_Exit skips static destructors and atexit handlers and need not
// flush streams, so stderr is flushed first.
[[noreturn]] void giveUp(const QString &why)
{
    std::fprintf(stderr, "client test environment: %s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

// Only a copy is kept. It takes effect in setUp, which runs once, during the first instance()
// call.
void ClientTestEnv::enableCompanyService(const CompanyService &service)
{
    g_companyService = service;
}

bool ClientTestEnv::prepareCompanyService(TestServer::Options *options, QString *error)
{
    // Makes a test certificate under the temporary folder, a free local port, a fixed user and a
    // base-36 password from 64 random bits. The caller must have set g_companyService, which is
    // dereferenced below.
    qit::TestCertificate cert;
    if (!qit::makeTestCertificate(m_temp.filePath(QStringLiteral("rest-cert")), &cert, error))
        return false;
    m_restCa = cert.caFile;
    m_restPort = TestServer::freePort({QStringLiteral("127.0.0.1")});
    m_restUser = QStringLiteral("glance");
    m_restPassword = QStringLiteral("pw-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    // Makes the server start wait for the REST port as well as its own.
    options->alsoWaitForPort = m_restPort;
    // The first arg(port) fills both %1, including the redirect address. The five-string arg fills
    // %2 to %6 with certificate, key, user, password and the comma-joined fault list, and the last
    // arg fills %7 with slowMs.
    options->extraIni = QStringLiteral("[rest]\nenabled=1\nlisten=127.0.0.1\nport=%1\ncert_file=%2\nkey_file=%3\n"
                                       "user=%4\npassword=%5\ntest_faults=%6\ntest_slow_ms=%7\n"
                                       "test_redirect_to=https://127.0.0.2:%1\n")
                            .arg(m_restPort)
                            .arg(cert.certFile, cert.keyFile, m_restUser, m_restPassword,
                                 g_companyService->testFaults.join(QLatin1Char(',')))
                            .arg(g_companyService->slowMs);
    return true;
}

ClientTestEnv &ClientTestEnv::instance()
{
    if (!g_env) {
        // AddGlobalTestEnvironment takes ownership of the environment object. It is registered
        // before setUp, so the teardown is in place as soon as g_env exists.
        g_env = new ClientTestEnv;
        ::testing::AddGlobalTestEnvironment(new ClientTestEnvironment);
        QString error;
        if (!g_env->setUp(&error))
            giveUp(error);
        g_up = true;
    }
    return *g_env;
}

bool ClientTestEnv::isUp()
{
    // True only between a successful setUp and the teardown.
    return g_up;
}

bool ClientTestEnv::setUp(QString *error)
{
    if (!m_temp.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // The data folder (GenericDataLocation + "/Quarvel") lands in the temporary folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_temp.filePath(QStringLiteral("xdg-data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_temp.filePath(QStringLiteral("xdg-config"))));
    QDir().mkpath(m_temp.filePath(QStringLiteral("xdg-data")));

    // Order matters here. The server starts with the database's parameters, and writeSettings
    // needs both the server's port and the database's local parameters.
    m_database = TestDatabase::create(error);
    if (!m_database)
        return false;
    TestServer::Options serverOptions;
    if (g_companyService && !prepareCompanyService(&serverOptions, error))
        return false;
    m_server = TestServer::start(m_database->params(), serverOptions, m_temp.filePath(QStringLiteral("server")), error);
    if (!m_server)
        return false;

    writeSettings();
    m_messages.install();
    // A check that ends the program returns to its caller in tests.
    setEndProgramHandler([] {});
    // A Persian desktop: the language checks of the windows leave the (modal)
    // fonts notice closed unless a test sets another language.
    qsys::setSysLanguageNameOverride(QStringLiteral("Persian"));

    createForms();
    mainFrm->runsStartupOnShow = false;
    // No keep-alive behind the tests' backs: a tick while a test holds the
    // data connection closed would raise outside any test.
    mainFrm->Timer1->stop();
    mainFrm->createDataFolder();
    // Sign-in needs the server time and the company list first. Any exception becomes the error
    // text, with the server log appended.
    try {
        startFrm->interntetTime = startFrm->serverTime();
        startFrm->loadCompanyList();
        if (startFrm->signIn(demoUserCode()) != TstartFrm::SignInResult::SignedIn) {
            *error = QStringLiteral("the server does not know the demo user %1").arg(demoUserCode());
            return false;
        }
        startFrm->finishSignIn();
    } catch (const std::exception &e) {
        *error = QStringLiteral("sign-in failed: %1\nserver log:\n%2").arg(QString::fromUtf8(e.what()), m_server->log());
        return false;
    }
    // Messages raised during setup are dropped, so each test starts with none.
    m_messages.clear();
    // Tells the destructor that destroyForms is due.
    m_formsCreated = true;
    return true;
}

void ClientTestEnv::writeSettings()
{
    // The file lives in the temporary folder, and the primary and alternative servers both point
    // at the local test server.
    m_settingsFile = m_temp.filePath(QStringLiteral("quarvel.ini"));
    QSettings ini(m_settingsFile, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Server/PrimaryHostName"), QStringLiteral("localhost"));
    ini.setValue(QStringLiteral("Server/PrimaryAddress"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("Server/AlternativeHostName"), QStringLiteral("localhost"));
    ini.setValue(QStringLiteral("Server/AlternativeAddress"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("Server/Port"), m_server->port());
    ini.setValue(QStringLiteral("Server/ConnectTimeoutMs"), 3000);
    ini.setValue(QStringLiteral("Server/CallTimeoutMs"), 30000);
    // m_restPort is set by prepareCompanyService. When it is nonzero, the password goes into an
    // owner-only file and the CompanyData section points at the local HTTPS port and the test CA.
    if (m_restPort) {
        const QString passwordFile = m_temp.filePath(QStringLiteral("companydata.password"));
        QFile f(passwordFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            f.write(m_restPassword.toUtf8() + '\n');
        }
        ini.setValue(QStringLiteral("CompanyData/BaseAddress"), QStringLiteral("https://localhost:%1").arg(m_restPort));
        ini.setValue(QStringLiteral("CompanyData/User"), m_restUser);
        ini.setValue(QStringLiteral("CompanyData/PasswordFile"), passwordFile);
        ini.setValue(QStringLiteral("CompanyData/CaFile"), m_restCa);
        ini.setValue(QStringLiteral("CompanyData/ConnectTimeoutMs"), 5000);
        ini.setValue(QStringLiteral("CompanyData/TimeoutMs"), 20000);
    }
    // The local data path: the test database's "vuduvavu", its password in a
    // file of the owner's alone.
    const qmysql::ConnectParams local = m_database->localParams();
    const QString passwordFile = m_temp.filePath(QStringLiteral("local.password"));
    {
        QFile f(passwordFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            f.write(local.password.toUtf8() + '\n');
        }
    }
    ini.setValue(QStringLiteral("Local/Host"), local.host);
    ini.setValue(QStringLiteral("Local/Port"), local.port);
    ini.setValue(QStringLiteral("Local/Socket"), local.socket);
    ini.setValue(QStringLiteral("Local/User"), local.user);
    ini.setValue(QStringLiteral("Local/Database"), local.database);
    ini.setValue(QStringLiteral("Local/PasswordFile"), passwordFile);
    ini.setValue(QStringLiteral("Local/ConnectTimeoutSec"), 3);
    // sync writes the file to disk before Settings::setFile is pointed at it.
    ini.sync();
    Settings::setFile(m_settingsFile);
}

void ClientTestEnv::setSetting(const QString &key, const QString &value)
{
    {
        // The inner scope destroys the QSettings object after its sync, so the value is on disk
        // before Settings::setFile is called again.
        QSettings ini(m_settingsFile, QSettings::IniFormat);
        ini.setValue(key, value);
        ini.sync();
    }
    Settings::setFile(m_settingsFile);
}

QString ClientTestEnv::dataFolder() const
{
    // Returns an empty string before the forms exist.
    return mainFrm ? mainFrm->files_path : QString();
}

void ClientTestEnv::reloadCompanies()
{
    startFrm->loadCompanyList();
}

bool ClientTestEnv::signIn(const QString &userCode)
{
    return startFrm->signIn(userCode) == TstartFrm::SignInResult::SignedIn;
}

ClientTestEnv::~ClientTestEnv()
{
    // Undoes setUp in reverse order: forms, message capture, end-program handler and language
    // override, then the server before the database it was started with.
    if (m_formsCreated)
        destroyForms();
    m_messages.uninstall();
    setEndProgramHandler({});
    qsys::setSysLanguageNameOverride(std::nullopt);
    m_server.reset();
    m_database.reset();
}
