// The compound file around a BIFF stream, read back by xlrd's compound-document
// reader: small streams, streams on sector boundaries, and streams that need more
// FAT sectors than the header can list.
#include "readback.h"

#include "platform/sheets/compoundfile.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

using namespace qsheets;

namespace {

QByteArray pseudoRandom(qsizetype size)
{
    QByteArray b(size, '\0');
    quint32 x = 12345;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 24);
    }
    return b;
}

TEST(CompoundFile, StreamsOfEverySizeReadBackWhole)
{
    constexpr qsizetype kHeaderFatLimit = qsizetype(109) * 128 * 512;   // bytes the header's FAT list can map
    const qsizetype sizes[] = {10, 4095, 4096, 4097, 512 * 1000 + 3, kHeaderFatLimit - 4 * 512, kHeaderFatLimit + 1,
                               qsizetype(9) * 1024 * 1024 + 7};
    QTemporaryDir dir;
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        QByteArray stream = pseudoRandom(size);
        const QByteArray file = compoundFile(QStringLiteral("Workbook"), stream);
        EXPECT_EQ(file.size() % 512, 0);
        const QString path = dir.filePath(QStringLiteral("stream.xls"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();

        QString error;
        const QJsonObject read = sheetstest::readBack(QStringLiteral("stream"), path, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // Streams under the mini-stream cutoff come back padded with zeros to it.
        if (stream.size() < 4096)
            stream.append(QByteArray(4096 - stream.size(), '\0'));
        EXPECT_EQ(read.value(QLatin1String("size")).toInteger(), stream.size());
        EXPECT_EQ(read.value(QLatin1String("sha256")).toString().toLatin1(),
                  QCryptographicHash::hash(stream, QCryptographicHash::Sha256).toHex());
    }
}

} // namespace
