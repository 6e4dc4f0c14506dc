/*
 * Checks forush's window-free helpers: month labels from a fiscal start, the quarter footer, the
 * yearly colours, company types in both spellings, and product chart titles, field names and axis
 * titles. Each check compares against fixed text, so any change to a label shows up here.
 */
#include "client/company/forushlabels.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Comparing std::string makes gtest print the differing texts on failure.
std::string s(const QString &t)
{
    return t.toStdString();
}

} // namespace

TEST(ForushTexts, MonthLabelsFollowTheFiscalStart)
{
    struct Case
    {
        int first;
        const char *labels;
    };
    // Thirteen labels start at the start month and wrap past the twelfth, ending on the first
    // again. A start of 0 or -1 gives the numbers 1 to 12 and then 1.
    const Case cases[] = {
        {1, "فروردین اردیبهشت خرداد تیر مرداد شهریور مهر آبان آذر دی بهمن اسفند فروردین"},
        {10, "دی بهمن اسفند فروردین اردیبهشت خرداد تیر مرداد شهریور مهر آبان آذر دی"},
        {12, "اسفند فروردین اردیبهشت خرداد تیر مرداد شهریور مهر آبان آذر دی بهمن اسفند"},
        // No known start: fiscal month numbers, never a name table read at -1.
        {-1, "1 2 3 4 5 6 7 8 9 10 11 12 1"},
        {0, "1 2 3 4 5 6 7 8 9 10 11 12 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s(forush::monthLabels(c.first).join(QLatin1Char(' '))), c.labels) << c.first;
}

TEST(ForushTexts, QuarterFoot)
{
    // Starting at month 10, each quarter takes the next three months, with two quarters on each
    // line.
    EXPECT_EQ(s(forush::quarterFoot(10)),
              "سه ماهه اول: دی،بهمن،اسفند          سه ماهه دوم: فروردین،اردیبهشت،خرداد\n"
              "سه ماهه سوم: تیر،مرداد،شهریور          سه ماهه چهارم: مهر،آبان،آذر");
}

TEST(ForushTexts, TenYearsHaveTenColours)
{
    // The window's six, as $BBGGRR values, then four more.
    EXPECT_EQ(forush::yearColor(1), QColor(0, 0, 0x8B));
    EXPECT_EQ(forush::yearColor(2), QColor(0xFF, 0, 0));
    EXPECT_EQ(forush::yearColor(3), QColor(0x22, 0x8B, 0x22));
    EXPECT_EQ(forush::yearColor(4), QColor(0x4B, 0, 0x82));
    EXPECT_EQ(forush::yearColor(5), QColor(0xFF, 0, 0xFF));
    EXPECT_EQ(forush::yearColor(6), QColor(0xA9, 0xA9, 0xA9));
    // All ten colours must differ, counted as distinct RGB values in a set.
    QSet<QRgb> seen;
    for (int n = 1; n <= 10; ++n)
        seen.insert(forush::yearColor(n).rgb());
    EXPECT_EQ(seen.size(), 10);
}

TEST(ForushTexts, CompanyTypesInBothSpellings)
{
    using forush::CompanyType;
    // Both spellings map to the same type, while an unknown or empty type gives Other.
    EXPECT_EQ(forush::companyType(QStringLiteral("توليدي")), CompanyType::Producing);
    EXPECT_EQ(forush::companyType(QStringLiteral("تولیدی")), CompanyType::Producing);
    EXPECT_EQ(forush::companyType(QStringLiteral("خدماتي")), CompanyType::Service);
    EXPECT_EQ(forush::companyType(QStringLiteral("خدماتی")), CompanyType::Service);
    EXPECT_EQ(forush::companyType(QStringLiteral("بانک")), CompanyType::Other);
    EXPECT_EQ(forush::companyType(QString()), CompanyType::Other);
}

TEST(ForushTexts, ProductChartTitlesAndFields)
{
    using forush::CompanyType;
    const QString p = QStringLiteral("ورق");
    // The monthly title ends its first line with two blanks for a producing company and one for a
    // service company. The cumulative title uses one blank.
    EXPECT_EQ(s(forush::productTitle(QStringLiteral("میزان تولید"), false, p, CompanyType::Producing)),
              "میزان تولید- ماهانه  \r\n«ورق»");
    EXPECT_EQ(s(forush::productTitle(QStringLiteral("میزان تولید"), true, p, CompanyType::Producing)),
              "میزان تولید- کل \r\n«ورق»");
    EXPECT_EQ(s(forush::productTitle(QStringLiteral("مبلغ فروش محصول"), false, p, CompanyType::Service)),
              "مبلغ فروش محصول- ماهانه \r\n«ورق»");
    // The index picks the measure, and the flag picks the monthly or cumulative column, e.g. 3
    // with true gives forush_kol.
    EXPECT_EQ(s(forush::productField(0, false)), "mablagh_mah");
    EXPECT_EQ(s(forush::productField(1, true)), "nerkh_kol");
    EXPECT_EQ(s(forush::productField(2, false)), "tolid_mah");
    EXPECT_EQ(s(forush::productField(3, true)), "forush_kol");
    // The unit joins only the production and sales-quantity axis titles, measures 2 and 3.
    EXPECT_EQ(s(forush::productAxisTitle(0, QStringLiteral("تن"))), "مبلغ فروش - میلیون ریال");
    EXPECT_EQ(s(forush::productAxisTitle(1, QStringLiteral("تن"))), "نرخ فروش - ریال");
    EXPECT_EQ(s(forush::productAxisTitle(2, QStringLiteral("تن"))), "میزان تولید - تن");
    EXPECT_EQ(s(forush::productAxisTitle(3, QStringLiteral("تن"))), "میزان فروش - تن");
}
