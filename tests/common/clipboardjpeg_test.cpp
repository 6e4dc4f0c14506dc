/*
 * Checks that BmpToJpgClipboard writes the clipboard picture as a JPEG of the same size, writes
 * nothing for an empty clipboard, and raises QuarvelError when the target folder does not exist.
 */
#include "common/clipboardjpeg.h"
#include "common/errors.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

namespace {

TEST(BmpToJpgClipboard, SavesThePictureAndIgnoresAnEmptyClipboard)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("chart.jpg"));

    QGuiApplication::clipboard()->clear();
    BmpToJpgClipboard(target);
    EXPECT_FALSE(QFile::exists(target));

    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    BmpToJpgClipboard(target);
    QImage back(target, "JPEG");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), image.size());

    // The "missing" subfolder is never created inside the temporary folder, so writing there has
    // to fail.
    EXPECT_THROW(BmpToJpgClipboard(dir.filePath(QStringLiteral("missing/x.jpg"))), QuarvelError);
}

} // namespace
