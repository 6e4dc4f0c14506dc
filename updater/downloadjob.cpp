/*
 * Downloads an update package and its detached signature over FTP on a worker thread, then checks
 * one against the other. start() runs run() on a new QThread. run() fetches the package, resuming
 * from partialPath, and reports its size and throttled progress. It then fetches the signature,
 * capped at MaxSignatureSize, reads it into memory, deletes its file and passes it to
 * PackageSignature::verifyFile. Signals are emitted from the worker thread, and cancel() sets an
 * atomic flag that both progress callbacks check before it joins the thread.
 */
#include "updater/downloadjob.h"

#include "updater/signature.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

TDownloadJob::TDownloadJob(QObject *parent) : QObject(parent)
{
    // Result crosses threads through queued signals, which needs the registered metatype.
    qRegisterMetaType<TDownloadJob::Result>();
}

TDownloadJob::~TDownloadJob()
{
    // The worker captures `this`, so it must be joined before the object goes away.
    cancel();
}

bool TDownloadJob::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void TDownloadJob::start(const Request &request)
{
    if (isRunning())
        return;
    // A finished earlier thread is deleted here, and the cancel flag is reset so that an earlier
    // cancel() does not stop the new run.
    delete m_thread;
    m_cancel = false;
    m_thread = QThread::create([this, request] {
        const Result result = run(request);
        Q_EMIT finished(result);
    });
    m_thread->start();
}

void TDownloadJob::cancel()
{
    m_cancel = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
}

TDownloadJob::Result TDownloadJob::run(const Request &request)
{
    // The package.
    qnet::FtpRequest package = request.ftp;
    package.remotePath = request.remotePackage;
    package.localPath = request.packagePath;
    package.partialPath = request.partialPath;
    qint64 announced = -1;
    QElapsedTimer sinceReport;
    sinceReport.start();
    bool reported = false;
    package.progress = [&](qint64 received, qint64 total) {
        if (m_cancel)
            return false;
        // workBegin fires only when a positive total first appears or changes.
        if (total > 0 && total != announced) {
            announced = total;
            Q_EMIT workBegin(total);
        }
        // A report every few hundredths of a second is enough for the window.
        if (!reported || sinceReport.elapsed() >= 40 || (total > 0 && received == total)) {
            reported = true;
            sinceReport.restart();
            Q_EMIT work(received);
        }
        return !m_cancel;
    };
    const qnet::FtpResult got = qnet::ftpDownload(package);
    // A cancel wins over any other result, even a completed download.
    if (m_cancel || got.error.kind == qnet::NetErrorKind::Cancelled)
        return {Outcome::Cancelled, {}};
    if (!got.ok())
        return {Outcome::Failed, got.error.message};
    // Reports the whole file with the resumed part included: 1000 bytes resumed plus 2000 received
    // gives 3000.
    Q_EMIT work(got.resumedFrom + got.received);

    // Its signature: without a readable one the package is not used.
    const auto reject = [&](const QString &why) {
        QFile::remove(request.packagePath);
        QFile::remove(request.signaturePath);
        return Result{Outcome::Rejected, why};
    };
    qnet::FtpRequest signature = request.ftp;
    signature.remotePath = request.remoteSignature;
    signature.localPath = request.signaturePath;
    // The callback stops a signature larger than MaxSignatureSize while it arrives; the size is
    // checked again on disk below.
    signature.progress = [this](qint64 received, qint64) { return !m_cancel && received <= MaxSignatureSize; };
    const qnet::FtpResult sig = qnet::ftpDownload(signature);
    if (m_cancel)
        return {Outcome::Cancelled, {}};
    if (!sig.ok())
        return reject(QStringLiteral("the signature could not be downloaded: %1").arg(sig.error.message));
    QFile sigFile(request.signaturePath);
    if (!sigFile.open(QIODevice::ReadOnly) || sigFile.size() > MaxSignatureSize)
        return reject(QStringLiteral("the signature cannot be read"));
    const QByteArray sigBytes = sigFile.readAll();
    sigFile.close();
    // The signature file is removed once read; only its bytes go on to the check.
    QFile::remove(request.signaturePath);

    const PackageSignature::Result check
        = PackageSignature::verifyFile(request.packagePath, sigBytes, request.publicKey);
    if (!check.ok)
        return reject(check.reason);
    return {Outcome::Verified, {}};
}
