#pragma once

#include <QString>

namespace qui {
class WaitBox;
}

// The company-data service: one HTTPS GET of
//   <base address>/quarvel/rest/company/view?group_id=G&tse_code=<instrument code>
// with HTTP Basic credentials sent with the first request. Group 1 is the
// company's market snapshot (the at-a-glance window), group 0 the company
// with the others of its industry (the peer comparison).
//
// Settings ([CompanyData]): BaseAddress (https only), User, and the password
// in PasswordFile (a file of mode 0600; a relative path is taken beside the
// settings file) or in Password when the settings file itself is of mode
// 0600; CaFile, extra trusted roots in PEM beside the system's; and the
// time-outs ConnectTimeoutMs (default 10000) and TimeoutMs (default 30000).
// The certificate and the host name are always verified; a redirect is
// followed only to the same scheme, host and port. The password never enters
// a URL, a message or an error text.

struct CompanyDataAccount
{
    QString baseAddress;
    QString user;
    QString password;
    QString caFile;
    int connectTimeoutMs = 10000;
    int timeoutMs = 30000;
};

// The account from the settings; false with the reason in `error` when the
// address is not https or the password lies in a file that others may read.
bool readCompanyDataAccount(CompanyDataAccount *account, QString *error);

// The request's address; the instrument code is percent-encoded.
QString companyDataUrl(const QString &baseAddress, int group, const QString &insCode);

struct CompanyDataReply
{
    bool ok = false;
    QString text;    // the body as UTF-8 text
    QString error;   // what went wrong, in the transport's own words
};

CompanyDataReply requestCompanyData(int group, const QString &insCode);

// The message boxes of the requests.
namespace CompanyDataTexts {
// Followed by the error's own text.
inline const QString RequestFailed =
    QStringLiteral("با عرض پوزش تمام یا قسمنی از اطلاعات مورد نظر فعلا در دسترس نمی باشد.\r\n");
inline const QString NotAccepted = QStringLiteral("با عرض پوزش تمام یا قسمنی از اطلاعات مورد نظر فعلا در دسترس نمی باشد.");
inline const QString PeersRefused = QStringLiteral("با عرض پوزش، اطلاعات مورد نظر فعلا در دسترس نمی باشد.");
} // namespace CompanyDataTexts

// State shared by the at-a-glance window and the hub's peers request.
namespace companyInfo3 {

extern QString st;    // the text of the last reply
extern bool HttpOk;   // false after a failed or refused request

// The request with its failure handling: on success `st` holds the reply and
// true is returned; on failure the message with the error's own text is
// shown, `wait` (when given) is closed, HttpOk becomes false and false is
// returned.
bool request(int group, const QString &insCode, qui::WaitBox *wait);

} // namespace companyInfo3
