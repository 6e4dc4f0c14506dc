#pragma once

#include <QString>

// A throwaway certificate authority and a server certificate for localhost and
// 127.0.0.1 signed by it, made at test time by scripts/rest-cert (openssl), for
// the company-data service of quarvel-server. Clients trust `caFile` alone.
namespace qit {

struct TestCertificate
{
    QString caFile;
    QString certFile;
    QString keyFile;
};

// Writes the files into `dir`; false with the reason in `error`.
bool makeTestCertificate(const QString &dir, TestCertificate *out, QString *error);

} // namespace qit
