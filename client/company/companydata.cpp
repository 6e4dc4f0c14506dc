/*
 * Fetches a company's data from the company-data web service. readCompanyDataAccount gathers the
 * address, user, password, certificate file and time-outs from the settings, companyDataUrl builds
 * the request address, requestCompanyData sends an authenticated GET, and companyInfo3::request
 * keeps the reply text. companyInfo3::st holds the text of the last successful reply. HttpOk turns
 * false on a failure, and nothing here sets it back to true.
 */
#include "client/company/companydata.h"

#include "common/settings.h"
#include "platform/net/http.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/waitbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace companyInfo3 {
QString st;
bool HttpOk = true;
} // namespace companyInfo3

namespace {

const QString kSection = QStringLiteral("CompanyData/");

QString setting(const char *key)
{
    return Settings::value(kSection + QLatin1String(key)).trimmed();
}

// A path from the settings, relative ones beside the settings file.
QString besideSettings(const QString &path)
{
    // An empty or absolute path is returned unchanged. A relative one, such as keys/pw.txt with
    // the settings file in folder conf, becomes conf/keys/pw.txt.
    if (path.isEmpty() || QFileInfo(path).isAbsolute())
        return path;
    return QFileInfo(Settings::file()).dir().filePath(path);
}

} // namespace

bool readCompanyDataAccount(CompanyDataAccount *account, QString *error)
{
    CompanyDataAccount a;
    a.baseAddress = setting("BaseAddress");
    const QUrl base(a.baseAddress, QUrl::StrictMode);
    // The address must parse strictly as https, with a host and no user name or password inside
    // it; the credentials are passed to the request separately.
    if (!base.isValid() || base.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || base.host().isEmpty()
        || !base.userInfo().isEmpty()) {
        *error = QStringLiteral("the company-data service has no https address in the settings");
        return false;
    }
    a.user = setting("User");
    const QString passwordFile = besideSettings(setting("PasswordFile"));
    // A password file takes precedence over a Password setting. Either source is used only when
    // checkPrivate accepts its file, and with neither source the password keeps the account's
    // default.
    if (!passwordFile.isEmpty()) {
        QFile f(passwordFile);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("the password file of the company-data service cannot be read");
            return false;
        }
        if (!Settings::checkPrivate(passwordFile)) {
            *error = QStringLiteral("the password file of the company-data service may be read by others");
            return false;
        }
        // The password from the file is trimmed, while the one from the settings is taken
        // untrimmed.
        a.password = QString::fromUtf8(f.readAll()).trimmed();
    } else if (!Settings::value(kSection + QStringLiteral("Password")).isEmpty()) {
        if (!Settings::checkPrivate(Settings::file())) {
            *error = QStringLiteral("the settings file holds the company-data password but others may read it");
            return false;
        }
        a.password = Settings::value(kSection + QStringLiteral("Password"));
    }
    a.caFile = besideSettings(setting("CaFile"));
    a.connectTimeoutMs = Settings::intValue(kSection + QStringLiteral("ConnectTimeoutMs"), a.connectTimeoutMs);
    a.timeoutMs = Settings::intValue(kSection + QStringLiteral("TimeoutMs"), a.timeoutMs);
    // A request always ends; a time-out of zero would wait without limit.
    if (a.connectTimeoutMs <= 0)
        a.connectTimeoutMs = CompanyDataAccount().connectTimeoutMs;
    if (a.timeoutMs <= 0)
        a.timeoutMs = CompanyDataAccount().timeoutMs;
    *account = a;
    return true;
}

QString companyDataUrl(const QString &baseAddress, int group, const QString &insCode)
{
    QUrl url(baseAddress.trimmed());
    QString path = url.path();
    // Trailing slashes are stripped so the joined path has a single slash. For example, a base
    // path /api// gives /api/quarvel/rest/company/view.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/quarvel/rest/company/view"));
    url.setQuery(QStringLiteral("group_id=%1&tse_code=%2")
                     .arg(group)
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(insCode))),
                 QUrl::StrictMode);
    url.setFragment(QString());
    return url.toString(QUrl::FullyEncoded);
}

CompanyDataReply requestCompanyData(int group, const QString &insCode)
{
    CompanyDataReply reply;
    CompanyDataAccount account;
    if (!readCompanyDataAccount(&account, &reply.error))
        return reply;
    qnet::HttpOptions options;
    options.caFile = account.caFile;
    options.connectTimeoutMs = account.connectTimeoutMs;
    options.timeoutMs = account.timeoutMs;
    options.followRedirects = true;
    // Redirects are followed, but the transport is asked to stay on the same origin.
    options.sameOriginRedirectsOnly = true;
    const qnet::HttpReply r =
        qnet::httpGet(companyDataUrl(account.baseAddress, group, insCode), account.user, account.password, options);
    if (!r.ok()) {
        reply.error = r.error.message;
        // The transport's words never carry the password, but make sure.
        if (!account.password.isEmpty())
            reply.error.replace(account.password, QStringLiteral("***"));
        return reply;
    }
    reply.ok = true;
    reply.text = QString::fromUtf8(r.body);
    return reply;
}

bool companyInfo3::request(int group, const QString &insCode, qui::WaitBox *wait)
{
    const CompanyDataReply reply = requestCompanyData(group, insCode);
    if (reply.ok) {
        st = reply.text;
        return true;
    }
    // The wait box is released before the message is shown.
    if (wait)
        wait->release();
    qui::showMessage(CompanyDataTexts::RequestFailed + reply.error);
    HttpOk = false;
    return false;
}
