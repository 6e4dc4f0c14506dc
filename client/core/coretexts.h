/*
 * Holds, as inline constants, the user-visible texts for start-up, the main window and the
 * lost-connection dialog. Several end with a colon and a blank or with "\r\n" so that a value
 * appended after them reads apart or starts on its own line.
 */
#pragma once

#include <QString>

// The fixed texts of the start-up, the main window and the lost-connection
// handling, exactly as the user sees them ("\r\n" line breaks, trailing blanks kept).
namespace CoreTexts {

// Ends with a colon and a blank, ready for a connection type and server code to follow.
inline const QString ServerPanelPrefix = QStringLiteral("ارتباط با سرور: ");
inline const QString NetworkUnavailableHint = QStringLiteral("بعلت بروز مشکل در شبکه موقتا این گزینه غیر فعال می باشد.");
// The runs of blanks and the "\r\n" breaks are part of the text. The final line break makes an
// appended error message start on its own line.
inline const QString GenericErrorPrefix = QStringLiteral("بروز خطا در اجرای نرم افزار.          \r\nلطفا مجددا وارد نرم افزار شوید و در صورت تکرار خطا از پشتیبانی کمک بگیرید.\r\n\r\nپیام خطا:\r\n");
inline const QString DisconnectCaption = QStringLiteral("قطع ارتباط با سرور");
inline const QString DisconnectLine1 = QStringLiteral("متاسفانه ارتباط اینترنتی با سرور بصورت لحظه ای یا دائم قطع شد.");
inline const QString DisconnectLine2 = QStringLiteral("برای برقرای مجدد ارتباط، اتصال اینترنتی سیستم خود را کنترل نموده و کلید زیر را بفشارید.");
inline const QString DisconnectReconnect = QStringLiteral("ارتباط مجدد با سرور");
inline const QString DisconnectQuit = QStringLiteral("خروج از نرم افزار");
inline const QString DataPathPrefix = QStringLiteral("نوع ارتباط با سرور: ");
// Ends with two line breaks, so a file name appended after it stands on its own line after a blank
// line.
inline const QString FileNotFoundPrefix = QStringLiteral("فایل زیر پیدا نشد، کنترل بفرمایید:\r\n\r\n");
inline const QString ApplicationTitle = QStringLiteral("نرم افزار Tessavar سهام");
inline const QString MainCaption = QStringLiteral("نرم افزار Tessavar سهام - نسخه کاربر");
inline const QString LibrariesMissingPrefix = QStringLiteral("فایلهای زیر پیدا نشد، نرم افزار قابل راه اندازی نیست:\r\n\r\n");
inline const QString FolderFailedPrefix = QStringLiteral(" خطا در ساخت فایلها با شماره:  ");
inline const QString ShowTypeOnStart = QStringLiteral("ورود به نرم افزار");
// Spelled with the Arabic yeh, the form arabicLetters produces, unlike most texts here.
inline const QString MessageTypeUpdate = QStringLiteral("آپديت جديد");
inline const QString MessageTypeStop = QStringLiteral("توقف براي مدت محدود");
inline const QString NoticePrefix = QStringLiteral("نوع پیام: ");
// States the minimum screen size and ends with a colon and a blank, ready for the user's actual
// dimensions.
inline const QString ResolutionPrefix = QStringLiteral("خطا: حداقل رزولوشن صفحه نمایش برای استفاده از نرم افزار باید 768*1280 پیکسل باشد.              \r\nابعاد صفحه نمایش شما: ");
inline const QString NoInternet = QStringLiteral("ارتباط اینترنتی برقرار نیست، بررسی بفرمایید.");
inline const QString ServerDataFailed = QStringLiteral("دریافت اطلاعات از سرور مقدور نیست، ارتباط اینترنتی خود را بررسی بفرمایید.");
// Also written with the Arabic yeh, and followed by two line breaks so the notice body starts
// after a blank line.
inline const QString StopNoticePrefix = QStringLiteral("نوع پیام: توقف نرم افزار براي مدت محدود\r\n\r\n");
inline const QString TimeFailed = QStringLiteral("تماس با سرور زمانی مقدور نیست، مجددا تلاش نمایید.\r\nتاریخ دریافتی: 30/12/1899");
// Each sentence keeps a blank before its "\r\n", and the text ends with a colon and a blank where
// the current version number goes.
inline const QString VersionMismatchPrefix = QStringLiteral("نوع پیام: عدم مطابقت نسخه نرم افزار\r\n\r\nنسخه نرم افزار شما با آخرین نسخه موجود مطابقت ندارد. \r\nبرای استفاده از تمامی امکانات نرم افزار از نسخه بروز استفاده نمایید. \r\nنسخه فعلی: ");
inline const QString VersionLatest = QStringLiteral("آخرین نسخه: ");
inline const QString VersionDownload = QStringLiteral("آخرین نسخه را از سایت زیر دانلود فرمایید: ");
inline const QString VersionMenu = QStringLiteral("یا از طریق منوی \"بروز رسانی ها\" نسخه جدید را نصب کنید. ");
inline const QString DatePanelPrefix = QStringLiteral("تاریخ : ");
inline const QString VersionPanelPrefix = QStringLiteral(" نسخه نرم افزار: ");
// The leading and trailing blanks separate this text from the version number before it and
// anything after it.
inline const QString VersionPanelUpgrade = QStringLiteral(" - نیاز به بروز رسانی ");
inline const QString VersionPanelCurrent = QStringLiteral(" - نسخه بروز ");
inline const QString HintWatchList = QStringLiteral("سهام های تحت بررسی شما در اینجا قراردارند.");
inline const QString HintScreening = QStringLiteral("اینجا بهترین سهام Tessavar را ببینید.");
inline const QString HintReports = QStringLiteral("آخرین گزارشهای سهام را در اینجا مشاهده کنید.");
inline const QString HintAnalysis = QStringLiteral("اینجا تحلیل سهام انتخابی خود را ببینید.");
inline const QString HintAccount = QStringLiteral("حساب کاربری");
inline const QString HintUpdates = QStringLiteral("بروز رسانی");
inline const QString HintTicket = QStringLiteral("ارسال تیکت");
inline const QString HintAbout = QStringLiteral("درباره ما");
inline const QString HintHelp = QStringLiteral("راهنما");
inline const QString HintNotes = QStringLiteral("تذکرات مهم");

} // namespace CoreTexts
