#include "server/requestlog.h"

#include <QDateTime>
#include <QFile>

RequestLog::~RequestLog()
{
    if (m_file)
        std::fclose(m_file);
}

bool RequestLog::open(const QString &path, QString *error)
{
    if (path.isEmpty())
        return true;
    m_file = std::fopen(QFile::encodeName(path).constData(), "a");
    if (!m_file) {
        *error = QStringLiteral("cannot open the log file %1").arg(path);
        return false;
    }
    return true;
}

void RequestLog::request(const QString &peer, const QString &method, const QString &statement, int rows, double ms,
                         int status)
{
    write(QStringLiteral("%1 %2 %3 rows=%4 ms=%5 status=%6")
              .arg(peer, method, statement.isEmpty() ? QStringLiteral("-") : statement,
                   rows < 0 ? QStringLiteral("-") : QString::number(rows))
              .arg(ms, 0, 'f', 2)
              .arg(status));
}

void RequestLog::note(const QString &text)
{
    write(text);
}

void RequestLog::write(const QString &line)
{
    const QByteArray out = (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line
                            + QLatin1Char('\n'))
                               .toUtf8();
    std::lock_guard<std::mutex> lock(m_mutex);
    FILE *f = m_file ? m_file : stderr;
    std::fwrite(out.constData(), 1, size_t(out.size()), f);
    std::fflush(f);
}
