/*
 * Checks a detached signature over a file with a public key decoded from base64 DER. The code
 * frees the key and the context through unique_ptr deleters and reports failures with a reason,
 * adding OpenSSL's queued error where there is one. Ed25519 and Ed448 keys verify the whole file
 * in one call over a memory map. Other keys hash the file with SHA-256 in 1 MiB chunks.
 */
#include "updater/signature.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace PackageSignature {

namespace {

struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

QString openSslError(const char *what)
{
    // Only the first queued code is reported; the rest of the queue is cleared.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QString::fromLatin1(what);
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLatin1(text));
}

bool signsWholeMessage(const EVP_PKEY *key)
{
    const int id = EVP_PKEY_get_base_id(key);
    // These key types take no digest and cannot verify in pieces.
    return id == EVP_PKEY_ED25519 || id == EVP_PKEY_ED448;
}

} // namespace

QByteArray publicKeyFromSetting(const QString &text)
{
    QByteArray compact;
    for (QChar c : text) {
        // Whitespace, including the line breaks of a PEM block, is dropped before decoding.
        if (!c.isSpace())
            compact.append(c.toLatin1());
    }
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    // Any base64 error gives an empty array, which load reports as a bad key.
    return decoded ? *decoded : QByteArray();
}

Result verifyFile(const QString &path, const QByteArray &signature, const QByteArray &publicKeyDer)
{
    // Stale errors are cleared so that openSslError reports only this call's errors.
    ERR_clear_error();
    if (publicKeyDer.isEmpty())
        return {false, QStringLiteral("no publisher key")};
    if (signature.isEmpty())
        return {false, QStringLiteral("no signature")};
    const auto *der = reinterpret_cast<const unsigned char *>(publicKeyDer.constData());
    std::unique_ptr<EVP_PKEY, KeyFree> key(d2i_PUBKEY(nullptr, &der, publicKeyDer.size()));
    // d2i_PUBKEY advances der; requiring it to end exactly at the buffer's end rejects trailing
    // bytes after the key.
    if (!key || der != reinterpret_cast<const unsigned char *>(publicKeyDer.constData()) + publicKeyDer.size())
        return {false, openSslError("the publisher key cannot be read")};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, file.errorString()};

    std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
    if (!ctx)
        return {false, openSslError("no verification context")};
    const bool whole = signsWholeMessage(key.get());
    // A null digest is passed for Ed25519 and Ed448.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, whole ? nullptr : EVP_sha256(), nullptr, key.get()) != 1)
        return {false, openSslError("the publisher key cannot verify")};

    const auto *sig = reinterpret_cast<const unsigned char *>(signature.constData());
    int verdict = 0;
    if (whole) {
        // These keys take the message in one piece.
        const qint64 size = file.size();
        // An empty file is not mapped; a one-byte dummy with length 0 gives EVP_DigestVerify a
        // non-null pointer.
        const uchar *data = size > 0 ? file.map(0, size) : nullptr;
        if (size > 0 && !data)
            return {false, file.errorString()};
        static const unsigned char empty = 0;
        verdict = EVP_DigestVerify(ctx.get(), sig, size_t(signature.size()), data ? data : &empty, size_t(size));
    } else {
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = file.read(chunk.data(), chunk.size());
            if (n < 0)
                return {false, file.errorString()};
            if (n == 0)
                break;
            if (EVP_DigestVerifyUpdate(ctx.get(), chunk.constData(), size_t(n)) != 1)
                return {false, openSslError("digest failed")};
        }
        verdict = EVP_DigestVerifyFinal(ctx.get(), sig, size_t(signature.size()));
    }
    // Only 1 means a match. Both 0 and negative results count as a mismatch, and their error queue
    // is cleared.
    if (verdict != 1) {
        ERR_clear_error();
        return {false, QStringLiteral("the signature does not match the package")};
    }
    return {true, {}};
}

} // namespace PackageSignature
