#pragma once

#include "platform/ui/messagebox.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// What the updater's tests share, set up once per test program:
//   - publisher keys made by the openssl command (an EC, an RSA and an
//     Ed25519 key, and an EC key of somebody else);
//   - a served folder with packages and their detached signatures, each
//     signed by the openssl command;
//   - a pyftpdlib server on loopback serving that folder (tests/updater/ftpserver.py).
class UpdaterTestEnv
{
public:
    static UpdaterTestEnv &instance();
    ~UpdaterTestEnv();
    Q_DISABLE_COPY_MOVE(UpdaterTestEnv)

    static QString password() { return QStringLiteral("ftp-Secret-77"); }

    int port() const { return m_port; }
    int slowPort() const { return m_slowPort; }
    QString servedDir() const { return m_served.path(); }
    QString keyDir() const { return m_keys.path(); }

    // The bytes of a served file.
    QByteArray served(const QString &name) const;
    // The REST commands with an offset that the server received so far ("REST 1000").
    QStringList restCommands() const;
    void clearRestCommands();

    // A key's public half as the settings hold it (base64 DER).
    QString publicKeySetting(const QString &key) const;
    // Signs `file` with `key` into `signature`, with the openssl command.
    bool sign(const QString &key, const QString &file, const QString &signature) const;

    // Writes an updater settings file (mode 0600) for the fast port, the
    // "updater" account and the "ec" key; `values` ("Section/Key") replace or add.
    static void writeSettings(const QString &path, const QMap<QString, QString> &values = {});

    // Runs openssl with `args`; false (and the reason in `error`) on failure.
    static bool openssl(const QStringList &args, QByteArray *output = nullptr, QString *error = nullptr);
    static QString python();

private:
    UpdaterTestEnv() = default;
    bool setUp(QString *error);
    bool makeKey(const QString &name, const QStringList &genArgs, QString *error);

    QTemporaryDir m_served;
    QTemporaryDir m_keys;
    QTemporaryDir m_work;
    std::unique_ptr<QProcess> m_server;
    int m_port = 0;
    int m_slowPort = 0;
};

// Takes the updater's message boxes through the hook of platform/ui.
class UpdaterMessages
{
public:
    struct Box
    {
        qui::MessageKind kind;
        QString text;
    };

    UpdaterMessages();
    ~UpdaterMessages();
    Q_DISABLE_COPY_MOVE(UpdaterMessages)

    QList<Box> boxes;
    // The answer of the next yes/no boxes (then yes) and of information boxes.
    QList<bool> yesNo;
    QMessageBox::StandardButton information = QMessageBox::Ok;
    // Runs when a box comes up, before it is answered.
    std::function<void(const Box &)> onBox;

    QStringList texts() const;
};
