#pragma once

#include <QString>

// The fixed texts of the account, verification, support request and support
// chat windows, exactly as the user sees them ("\r\n" line breaks, trailing
// blanks kept).
namespace SupportTexts {

inline const QString ProfileCaption = QStringLiteral("مشخصات کاربری");
inline const QString ChatCaption = QStringLiteral("پیام به پشتیبانی");
inline const QString MoreChatCaption = QStringLiteral("مشاهده بیشتر پیام به پشتیبانی");
inline const QString MsgCaption = QStringLiteral("پیام به پشتیبانی");

inline const QString ContactLine = QStringLiteral("اطلاعات صحیح تماس برای ارسال اطلاعات مورد نیاز شما لازم خواهد بود.");
inline const QString FillEverything = QStringLiteral("لطفا کلیه اطلاعات خواسته شده را بطور کامل تکمیل فرمایید.");
inline const QString FillEverythingContact = FillEverything + QStringLiteral("\r\n") + ContactLine;
inline const QString BadMobile = QStringLiteral("ساختار شماره تلفن اشتباه است، اصلاح بفرمایید.\r\n") + ContactLine;
inline const QString BadEmail = QStringLiteral("ساختار پست الکترونیک اشتباه است، اصلاح بفرمایید.");
inline const QString BadEmailContact = BadEmail + QStringLiteral("\r\n") + ContactLine;
inline const QString VerifyMobileFirst = QStringLiteral("لطفا بررسی و صحت سنجی شماره همراه را انجام دهید.\r\n") + ContactLine;
inline const QString NoInternet = QStringLiteral("ارتباط اینترنتی برقرار نیست، بررسی بفرمایید.");
inline const QString EmailChangeQuestion = QStringLiteral(
    "ایمیل شما قبلا تایید شده است، در صورت تغییر آن مجددا باید عملیات بررسی صورت گیرد. آیا از تغییر ایمیل خود مطمئن هستید؟");
inline const QString MobileChangeQuestion = QStringLiteral(
    "شماره تلفن همراه شما قبلا تایید شده است، در صورت تغییر آن مجددا باید عملیات بررسی صورت گیرد. آیا از تغییر شماره تلفن همراه خود مطمئن هستید؟");
inline const QString Transferring = QStringLiteral("در حال انتقال اطلاعات، لطفا اندکی صبر کنید.          ");
inline const QString SendingSms = QStringLiteral("در حال ارسال پیامک به شماره همراه شما، لطفا اندکی صبر کنید.    ");
inline const QString MobileVerifiedSaved = QStringLiteral("شماره همراه شما تایید و با موفقیت ثبت شد.");
inline const QString Saved = QStringLiteral("اطلاعات با موفقیت ثبت شد.");
// The server kept the number unproven (it sent no code to it lately).
inline const QString NotProvenByServer = QStringLiteral("شماره همراه تایید نشد، لطفا دوباره کد تایید را دریافت و وارد کنید.");
inline const QString WrongCode = QStringLiteral("کد وارد شده اشتباه می باشد. شماره همراه وارد شده قابل تایید نیست.");
inline const QString TimeFailed = QStringLiteral("تماس با سرور زمانی مقدور نیست، مجددا تلاش نمایید.\r\nتاریخ دریافتی: 30/12/1899");
inline const QString ChatSent = QStringLiteral(" پیام شما با موفقیت ثبت شده و حداکثر تا 24 ساعت کاری آینده پاسخ داده خواهد شد. ");
inline const QString ChatHeader = QStringLiteral("لیست چهار پیام آخر شما:");
inline const QString MoreMessages = QStringLiteral("مشاهده پیام های بیشتر ...");
inline const QString NewRequest = QStringLiteral("ثبت درخواست پشتیبانی ...");
inline const QString OutOf250 = QStringLiteral("از 250");
inline const QString PagePrefix = QStringLiteral("  پیام های ");
inline const QString MailSubjectPrefix = QStringLiteral("درخواست پشتیبانی ");
inline const QString RequestSmsLine1 = QStringLiteral("،پیام شما با موفقیت ثبت شد\r\nکد پیگیری: ");
inline const QString RequestKeepCode = QStringLiteral("از این کد برای پیگیری های بعدی استفاده نمایید.");
inline const QString RequestSmsSignature = QStringLiteral("Tessavar سهام");
inline const QString RequestDone = QStringLiteral(
    "،پیام شما با موفقیت ثبت شد\r\nدر صورت نیاز همکاران ما نتیجه را به شما اطلاع خواهند داد.\r\n\r\nکد پیگیری: ");
// A value with "^" cannot travel in the "^"-joined lists of a write.
inline const QString CaretRefused = QStringLiteral("نویسه ^ در متن مجاز نیست، لطفا آن را حذف کنید.");

// The sender name of staff replies and the receiver of the user's messages.
inline const QString StaffName = QStringLiteral("Quarvel");
// The receiver code of the user's messages.
inline const QString StaffCode = QStringLiteral("00000000");

} // namespace SupportTexts
