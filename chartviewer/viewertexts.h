#pragma once

#include <QString>

// The chart viewer's fixed texts, exactly as the user sees them.
namespace ViewerTexts {

inline const QString Caption = QStringLiteral("نمودار معاملات");
inline const QString ServerFailed = QStringLiteral("ارتباط با سرور مقدور نیست، مجددا تلاش فرمایید.");
inline const QString NoInternet = QStringLiteral("ارتباط اینترنتی برقرار نیست، بررسی بفرمایید.");
inline const QString BuildFailed = QStringLiteral("اجرای برنامه فعلا مقدور نیست.");
inline const QString PleaseWait = QStringLiteral("Please Wait...");
inline const QString ClickHint = QStringLiteral("Click on the points/bars of a serie to show the value");

inline const QString KindGroup = QStringLiteral("نوع نمودار");
inline const QString OhlcButton = QStringLiteral("OHLC Chart");
inline const QString CandleButton = QStringLiteral("CandleStick Chart");
inline const QString PeriodGroup = QStringLiteral("بازه زمانی نمودار");
inline const QString PriceKindGroup = QStringLiteral("مقادیر نمودار");
inline const QString Unadjusted = QStringLiteral("قیمت تعدیل نشده");
inline const QString Adjusted = QStringLiteral("قیمت تعدیل شده");
inline const QString TodayGroup = QStringLiteral("مشخصات کنونی نماد  ");
inline const QString TodayMax = QStringLiteral("ماکسیمم:");
inline const QString TodayMin = QStringLiteral("مینیمم:");
inline const QString TodayFirst = QStringLiteral("ورودی:");
inline const QString TodayLast = QStringLiteral("پایانی:");

// The legend texts of the two series.
inline const QString OhlcLegend = QStringLiteral("OHLC");
inline const QString CandleLegend = QStringLiteral("CandleStick");

// The status line after a refresh that failed (the chart stays as it was).
inline const QString RefreshFailedPrefix = QStringLiteral("بروزرسانی نمودار انجام نشد؛ تلاش بعدی تا دو دقیقه دیگر: ");

} // namespace ViewerTexts
