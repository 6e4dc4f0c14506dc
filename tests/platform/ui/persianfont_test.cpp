/*
 * Tests qui::loadPersianFont. With the system's font directories, it returns a Noto Arabic-script
 * family whose writing systems include Arabic. Given its own list of directories, it picks Noto
 * Sans Arabic over Noto Naskh Arabic and searches subdirectories. With no such font, it returns
 * the application's default family.
 */
#include "platform/ui/persianfont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>

namespace {

// Returns the full path of the first file named fileName under qui::fontSearchDirs(), or an empty
// string. The directories are tried in their listed order and searched recursively, following
// symlinks.
QString installedFontFile(const QString &fileName)
{
    for (const QString &dir : qui::fontSearchDirs()) {
        QDirIterator it(dir, {fileName}, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        if (it.hasNext())
            return it.next();
    }
    return {};
}

TEST(PersianFont, FindsTheInstalledArabicScriptFont)
{
    const QString family = qui::loadPersianFont();
    EXPECT_TRUE(family.startsWith(QStringLiteral("Noto Sans Arabic")) || family.startsWith(QStringLiteral("Noto Naskh Arabic")))
        << family.toStdString() << " (the setup installs fonts-noto-core)";
    EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Arabic));
}

TEST(PersianFont, PrefersSansThenNaskhAndFallsBackToTheDefault)
{
    const QString sans = installedFontFile(QStringLiteral("NotoSansArabic-Regular.ttf"));
    const QString naskh = installedFontFile(QStringLiteral("NotoNaskhArabic-Regular.ttf"));
    ASSERT_FALSE(sans.isEmpty());
    ASSERT_FALSE(naskh.isEmpty());

    QTemporaryDir onlyNaskh;
    ASSERT_TRUE(QFile::copy(naskh, onlyNaskh.filePath(QStringLiteral("NotoNaskhArabic-Regular.ttf"))));
    EXPECT_EQ(qui::loadPersianFont({onlyNaskh.path()}), QStringLiteral("Noto Naskh Arabic"));

    QTemporaryDir both;
    // The fonts are placed two levels down, so only a recursive search finds them.
    QDir(both.path()).mkpath(QStringLiteral("truetype/noto"));
    ASSERT_TRUE(QFile::copy(naskh, both.filePath(QStringLiteral("truetype/noto/NotoNaskhArabic-Regular.ttf"))));
    ASSERT_TRUE(QFile::copy(sans, both.filePath(QStringLiteral("truetype/noto/NotoSansArabic-Regular.ttf"))));
    EXPECT_EQ(qui::loadPersianFont({both.path()}), QStringLiteral("Noto Sans Arabic"));

    QTemporaryDir empty;
    EXPECT_EQ(qui::loadPersianFont({empty.path()}), QApplication::font().family());
}

} // namespace
