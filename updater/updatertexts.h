/*
 * Holds the Persian texts that the updater window shows. Several texts are halves of one message:
 * a Prefix and a Suffix (and OlderVersionMiddle) go around a version, a site address or a
 * publisher name. Receiving ends in a blank because Timer1Timer appends VersionWord and the
 * version to it.
 */
#pragma once

#include <QString>

// The updater's fixed texts, as the user sees them ("\r\n" line breaks,
// trailing blanks kept).
namespace UpdaterTexts {

inline const QString Caption = QStringLiteral("بروز رسان نرم افزار Tessavar سهام");
inline const QString Receiving = QStringLiteral("در حال دریافت فایل نصب بروز رسانی ");
inline const QString VersionWord = QStringLiteral(" نسخه ");
inline const QString Done = QStringLiteral("دانلود فایل بروز رسان به اتمام رسید. ");
inline const QString DoneNotice = QStringLiteral("دانلود فایل بروز رسان به اتمام رسید. \r\n\r\nتذکر مهم:\r\nلطفا برای شروع نصب از تمامی نرم افزارهای مربوط به Tessavar خارج شوید.\r\n");
// checkFreeSpace follows this text with the error number that makeFolderPath returns.
inline const QString FolderFailed = QStringLiteral(" خطا در ساخت فایلها با شماره:  ");
inline const QString SiteHintPrefix = QStringLiteral("لطفا فایل بروز رسانی را از سایت Tessavar سهام ");
inline const QString SiteHintSuffix = QStringLiteral(" دریافت فرمایید.  ");
inline const QString NotWritable = QStringLiteral("درایو زیر قابل نوشتن نیست:       \r\n");
// This hard-codes the figure 150, which must stay equal to kMinimumFreeMegabytes.
inline const QString TooLittleSpace = QStringLiteral("برای دانلود فایل به حداقل 150 مگابایت روی درایو زیر نیاز است:       ");
inline const QString FreeSpacePrefix = QStringLiteral("فضای خالی موجود: ");
inline const QString Megabytes = QStringLiteral(" مگابایت");
inline const QString DownloadFailed = QStringLiteral("بروز خطا در دانلود فایل.    \r\n");
inline const QString AskCancel = QStringLiteral("آیا از بروز رسانی منصرف شده اید؟   \r\n\r\n");
inline const QString CancelHint = QStringLiteral("انصراف از بروز رسانی");

// Texts of this build's own checks.
inline const QString NotVerifiedPrefix = QStringLiteral("فایل نصب دریافت شده تایید نشد و حذف گردید؛ امضای معتبر ");
inline const QString NotVerifiedSuffix = QStringLiteral(" روی آن نیست و باز نمی شود.\r\n");
inline const QString OlderVersionPrefix = QStringLiteral("نسخه ");
inline const QString OlderVersionMiddle = QStringLiteral(" از نسخه نصب شده ");
inline const QString OlderVersionSuffix = QStringLiteral(" قدیمی تر است و نصب نمی شود.");
inline const QString BadVersionPrefix = QStringLiteral("شماره نسخه «");
inline const QString BadVersionSuffix = QStringLiteral("» معتبر نیست و نصب نمی شود.");
inline const QString SettingsFailed = QStringLiteral("تنظیمات بروز رسان قابل استفاده نیست:\r\n");

} // namespace UpdaterTexts
