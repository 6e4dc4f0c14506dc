// The package check against signatures made by the openssl command.
#include "updatertestenv.h"

#include "updater/signature.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Returns the whole file, or an empty array when it cannot be opened, which the callers then
// assert against.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PackageSignature, OnlyThePublishersSignatureOverTheSameBytesPasses)
{
    UpdaterTestEnv &env = UpdaterTestEnv::instance();
    // Each package on the test server has a .sig file beside it. Each case names the public key to
    // check with and whether the check must pass. Only the matching key over the unchanged file
    // may pass.
    const struct
    {
        const char *package;
        const char *key;
        bool ok;
    } cases[] = {
        {"Tessavar.msi", "ec", true},
        {"rsa.msi", "rsa", true},
        {"ed.msi", "ed25519", true},
        {"Tessavar.msi", "rsa", false},    // the publisher's key is another one
        {"intruder.msi", "ec", false},     // signed by somebody else
        {"tampered.msi", "ec", false},     // one bit changed after signing
        {"garbage.msi", "ec", false},      // the signature is random bytes
        {"rsa.msi", "ed25519", false},
        {"ed.msi", "ec", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.package) + " with " + c.key);
        const QString package = QDir(env.servedDir()).filePath(QString::fromLatin1(c.package));
        const QByteArray signature = readFile(package + QStringLiteral(".sig"));
        ASSERT_FALSE(signature.isEmpty());
        // The setting is base64 text, and publicKeyFromSetting turns it into the key bytes that
        // verifyFile takes.
        const QByteArray key = PackageSignature::publicKeyFromSetting(env.publicKeySetting(QString::fromLatin1(c.key)));
        ASSERT_FALSE(key.isEmpty());
        const PackageSignature::Result result = PackageSignature::verifyFile(package, signature, key);
        EXPECT_EQ(result.ok, c.ok) << result.reason.toStdString();
        // A passing check leaves the reason empty, and every failing one must give a reason.
        EXPECT_EQ(result.reason.isEmpty(), c.ok);
    }
}

TEST(PackageSignature, MissingPiecesNeverPass)
{
    UpdaterTestEnv &env = UpdaterTestEnv::instance();
    const QString package = QDir(env.servedDir()).filePath(QStringLiteral("Tessavar.msi"));
    const QByteArray signature = readFile(package + QStringLiteral(".sig"));
    const QByteArray key = PackageSignature::publicKeyFromSetting(env.publicKeySetting(QStringLiteral("ec")));
    // The untouched inputs pass first, so each failure below comes from the one piece that was
    // changed.
    ASSERT_TRUE(PackageSignature::verifyFile(package, signature, key).ok);

    EXPECT_FALSE(PackageSignature::verifyFile(package, QByteArray(), key).ok);
    EXPECT_FALSE(PackageSignature::verifyFile(package, signature, QByteArray()).ok);
    // A key cut short by four bytes, or one with an extra byte, must be refused rather than used
    // as far as it goes.
    EXPECT_FALSE(PackageSignature::verifyFile(package, signature, key.left(key.size() - 4)).ok);
    EXPECT_FALSE(PackageSignature::verifyFile(package, signature, key + QByteArray("x")).ok);
    EXPECT_FALSE(PackageSignature::verifyFile(package + QStringLiteral(".absent"), signature, key).ok);
}

TEST(PackageSignature, TheSettingHoldsTheKeyAsPemBase64)
{
    UpdaterTestEnv &env = UpdaterTestEnv::instance();
    const QString setting = env.publicKeySetting(QStringLiteral("ec"));
    // The PEM file that openssl writes carries the same base64 between its lines.
    QByteArray pem;
    ASSERT_TRUE(UpdaterTestEnv::openssl({QStringLiteral("pkey"), QStringLiteral("-in"),
                                         QDir(env.keyDir()).filePath(QStringLiteral("ec.pem")), QStringLiteral("-pubout")},
                                        &pem));
    // Stripping the armour lines leaves the base64 with its line breaks still in it.
    // publicKeyFromSetting must accept that and decode it to the same bytes as the setting.
    QString body = QString::fromLatin1(pem);
    body.remove(QStringLiteral("-----BEGIN PUBLIC KEY-----"));
    body.remove(QStringLiteral("-----END PUBLIC KEY-----"));
    EXPECT_EQ(PackageSignature::publicKeyFromSetting(body), QByteArray::fromBase64(setting.toLatin1()));
    // Text that is not base64 yields an empty key, and the previous test shows verifyFile refuses
    // an empty key.
    EXPECT_TRUE(PackageSignature::publicKeyFromSetting(QStringLiteral("not base64 !")).isEmpty());
}

} // namespace
