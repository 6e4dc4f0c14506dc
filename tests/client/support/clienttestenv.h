#pragma once

#include "messagerecorder.h"
#include "testdatabase.h"
#include "testserver.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The client test environment: one per test program, started by the first
// call of instance() and torn down at the end of the test program (a
// GoogleTest environment).
//
// When instance() returns:
//   - a database of this test program holds the schema and the small demo data
//     (TestDatabase), and quarvel-server serves it on a free loopback port;
//   - the client settings file (Settings::setFile) points every server host at
//     that server; the data folder is in a temporary folder (XDG_DATA_HOME);
//   - the program's windows and data modules are created in the program's
//     order (mainFrm, disconnectFrm, startFrm, DmServer with its host
//     fail-over, and whatever formcreation.cpp lists), none of them shown;
//   - the demo user is signed in: mainFrm's user fields are filled, the three
//     connections carry the user code, startFrm->interntetTime holds the
//     server's time, and the status bar panels are written;
//   - companyCTbl is open with the start-up company query;
//   - every message box goes to messages() instead of the screen;
//   - a check that ends the program returns to its caller (setEndProgramHandler);
//   - the keep-alive timer is stopped (call mainFrm->Timer1Timer() to tick);
//   - the system language is "Persian" (qsys::setSysLanguageNameOverride), so
//     no window opens the fonts notice unless a test sets another language.
// Tests that raise into AppException should show mainFrm first: before the
// main window shows, the handler also closes the active window.
// A failure to set this up ends the test program with the reason.
class ClientTestEnv
{
public:
    // The company-data service of quarvel-server over HTTPS, with a
    // certificate of a throwaway test CA that the client trusts through its
    // settings. Call before the first instance(); `testFaults` are the
    // server's rest/test_faults entries ("code:mode"), `slowMs` its
    // rest/test_slow_ms. The client's [CompanyData] settings point at it,
    // with the password in a file of mode 0600.
    struct CompanyService
    {
        QStringList testFaults;
        int slowMs = 2000;
    };
    static void enableCompanyService(const CompanyService &service);
    // The service's account and address (empty until it is up).
    QString companyServiceUser() const { return m_restUser; }
    QString companyServicePassword() const { return m_restPassword; }
    quint16 companyServicePort() const { return m_restPort; }
    QString companyServiceCaFile() const { return m_restCa; }

    static ClientTestEnv &instance();
    // True once instance() has set everything up.
    static bool isUp();

    // The demo account's user code.
    static QString demoUserCode() { return QStringLiteral("DEMXA1B2"); }

    TestDatabase &database() { return *m_database; }
    TestServer &server() { return *m_server; }
    MessageRecorder &messages() { return m_messages; }

    // A temporary folder of this test program (removed at the end).
    QString tempDir() const { return m_temp.path(); }
    // The data folder, mainFrm->files_path.
    QString dataFolder() const;
    QString settingsFile() const { return m_settingsFile; }
    // Sets one key ("Section/Key") of the client settings file.
    void setSetting(const QString &key, const QString &value);

    // Opens companyCTbl again with the start-up query (after a test changed
    // the companies table).
    void reloadCompanies();
    // Signs in as another user (a code with an accounts row); false when the
    // server does not know it.
    bool signIn(const QString &userCode);

    ~ClientTestEnv();
    Q_DISABLE_COPY_MOVE(ClientTestEnv)

private:
    ClientTestEnv() = default;
    bool setUp(QString *error);
    void writeSettings();

    bool prepareCompanyService(TestServer::Options *options, QString *error);

    QTemporaryDir m_temp;
    QString m_settingsFile;
    QString m_restUser;
    QString m_restPassword;
    QString m_restCa;
    quint16 m_restPort = 0;
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<TestServer> m_server;
    MessageRecorder m_messages;
    bool m_formsCreated = false;
};
