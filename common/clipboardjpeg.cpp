/*
 * Writes the clipboard image as JPEG through QSaveFile, so a failed open, encode or commit leaves
 * any existing file at that path as it was.
 */
#include "clipboardjpeg.h"

#include "errors.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>

void BmpToJpgClipboard(const QString &jpgFile)
{
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return;
    QSaveFile file(jpgFile);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "JPEG") || !file.commit())
        throw QuarvelError(QStringLiteral("Cannot write the picture file \"%1\"").arg(jpgFile));
}
