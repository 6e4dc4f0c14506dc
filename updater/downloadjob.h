#pragma once

#include "platform/net/ftp.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>

class QThread;

// The download of the package, of its detached signature beside it on the
// server, and the check of the one against the other, on a worker thread so
// that the window stays responsive. Progress and the outcome arrive on the
// thread that owns the job.
class TDownloadJob final : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        qnet::FtpRequest ftp;       // server, account and time-outs
        QString remotePackage;
        QString remoteSignature;
        QString packagePath;        // where the whole package lands
        QString partialPath;        // the package while it arrives (resumed when present)
        QString signaturePath;      // the signature while it is checked
        QByteArray publicKey;       // DER
    };

    enum class Outcome {
        Verified,   // the package is at packagePath and carries the publisher's signature
        Failed,     // the connection or the download failed; `message` says why
        Rejected,   // the package failed the check and was deleted; `message` says why
        Cancelled,  // cancel() stopped it
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString message;
    };

    explicit TDownloadJob(QObject *parent = nullptr);
    ~TDownloadJob() override;
    Q_DISABLE_COPY_MOVE(TDownloadJob)

    void start(const Request &request);
    // Stops the transfer at once and waits for the worker to end.
    void cancel();
    bool isRunning() const;

    // The largest size a signature may have.
    static constexpr qint64 MaxSignatureSize = 64 * 1024;

Q_SIGNALS:
    // The package's size as the server reported it (SIZE), when it did.
    void workBegin(qint64 workMax);
    // Bytes of the package on disk so far (a resumed part counts).
    void work(qint64 transferred);
    void finished(const TDownloadJob::Result &result);

private:
    Result run(const Request &request);

    QThread *m_thread = nullptr;
    std::atomic_bool m_cancel{false};
};

Q_DECLARE_METATYPE(TDownloadJob::Result)
