// The mobile number and e-mail rules and the letter normalisation that the
// account and support windows apply before sending.
#include "client/core/contactrules.h"

#include <gtest/gtest.h>

namespace {

TEST(ContactRules, AMobileNumberIsExactlyElevenAsciiDigitsBeginning09)
{
    const struct
    {
        const char *text;
        bool ok;
    } cases[] = {
        {"09121234567", true},
        {"09000000000", true},
        {"0912123456", false},    // ten digits
        {"091212345678", false},  // twelve
        {"08121234567", false},   // another beginning
        {"90121234567", false},
        {"0912-234567", false},   // a hyphen
        {"09 12345678", false},   // a blank inside
        {"09.1e+34567", false},   // a floating-point text of eleven characters
        {"09123456.78", false},
        {"+9123456789", false},
        {" 0912123456", false},   // a leading blank
        {"0912123456 ", false},
        {"", false},
        {"۰۹۱۲۱۲۳۴۵۶۷", false},   // Persian digits
        {"٠٩١٢١٢٣٤٥٦٧", false},   // Arabic-Indic digits
        {"０９１２１２３４５６７", false}, // full-width digits
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContactRules::isMobileNumber(QString::fromUtf8(c.text)), c.ok) << c.text;
}

TEST(ContactRules, AnEmailAddressHoldsADotAndAnAtButNoWww)
{
    const struct
    {
        const char *text;
        bool ok;
    } cases[] = {
        {"ali@mail.example", true},
        {"a.b@c", true},
        {"ali@mailexample", false}, // no dot
        {"ali.mail.example", false}, // no @
        {"www.ali@mail.example", false},
        {"ali@www.mail.example", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContactRules::isEmailAddress(QString::fromUtf8(c.text)), c.ok) << c.text;
}

TEST(ContactRules, PersianYehAndKehehBecomeTheirArabicForms)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"یکی", "يكي"},
        {"کاربر نمایشی", "كاربر نمايشي"},
        {"علي", "علي"},           // already Arabic
        {"Ali 0912", "Ali 0912"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContactRules::arabicLetters(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // Exactly the two letters change.
    EXPECT_EQ(ContactRules::arabicLetters(QStringLiteral("\u06CC\u06A9")), QStringLiteral("\u064A\u0643"));
}

} // namespace
