#pragma once

#include <QByteArray>
#include <QString>

// The check of a downloaded package: a detached signature made with the
// publisher's private key, verified against the publisher's public key.
namespace PackageSignature {

struct Result
{
    bool ok = false;
    QString reason; // why the check failed
};

// Verifies `signature` over the contents of the file `path` with the public key
// `publicKeyDer` (DER SubjectPublicKeyInfo). RSA and EC keys sign a SHA-256
// digest of the file; Ed25519 and Ed448 keys sign the file itself.
Result verifyFile(const QString &path, const QByteArray &signature, const QByteArray &publicKeyDer);

// The public key of a setting: the base64 text of the DER key, as between the
// lines of a PEM "PUBLIC KEY" block (line breaks and blanks ignored). Empty
// when the text is not base64.
QByteArray publicKeyFromSetting(const QString &text);

} // namespace PackageSignature
