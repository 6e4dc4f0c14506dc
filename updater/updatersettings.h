#pragma once

#include <QByteArray>
#include <QString>

// The updater's settings, from its own INI file (VENMORAN_SETTINGS, else
// "venmoran.ini" beside the program). The file holds the FTP password, so it
// must be readable by its owner alone (mode 0600).
//
//   [Ftp]
//   Host=ftp.example.org       the FTP server
//   Port=21
//   User=...                   the FTP account
//   Password=...
//   Package=Tessavar.msi       the package's name on the server and on disk
//   Signature=Tessavar.msi.sig the detached signature beside it on the server
//   [Product]
//   WebSite=https://...        shown in the failure messages
//   [Publisher]
//   Name=...                   whose signature the package must carry
//   PublicKey=MFkwEwYH...      the publisher's public key: base64 DER, as in a
//                              PEM "PUBLIC KEY" block
struct UpdaterSettings
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    QString package = QStringLiteral("Tessavar.msi");
    QString signature;     // the package's name + ".sig" unless set
    QString webSite;
    QString publisher;
    QByteArray publicKey;  // DER
    int connectTimeoutMs = 15000;

    // Reads `path`; false with the reason when it cannot be used.
    static bool load(const QString &path, UpdaterSettings *out, QString *error);
    // The file the program reads.
    static QString defaultPath();
};
