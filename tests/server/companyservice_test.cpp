/*
 * Checks CompanyService::parseFaults, which turns "code:mode" entries into a map from code to
 * Fault and reports a bad entry through an error string.
 */
#include "server/companyservice.h"

#include <gtest/gtest.h>

namespace {

using Fault = CompanyService::Fault;

TEST(CompanyServiceFaults, ReadsCodeAndMode)
{
    QHash<QString, Fault> faults;
    QString error;
    // Spaces around code and mode are dropped, as " 7 : redirect " shows, and mode names are given
    // in lowercase with underscores.
    ASSERT_TRUE(CompanyService::parseFaults({QStringLiteral("900500:status500"), QStringLiteral(" 7 : redirect "),
                                             QStringLiteral("1:invalid_json"), QStringLiteral("2:no_status"),
                                             QStringLiteral("3:result0"), QStringLiteral("4:slow"),
                                             QStringLiteral("5:nulls"), QStringLiteral("6:not_a_number")},
                                            &faults, &error))
        << error.toStdString();
    const QHash<QString, Fault> expected = {
        {QStringLiteral("900500"), Fault::Status500}, {QStringLiteral("7"), Fault::Redirect},
        {QStringLiteral("1"), Fault::InvalidJson},    {QStringLiteral("2"), Fault::NoStatus},
        {QStringLiteral("3"), Fault::Result0},        {QStringLiteral("4"), Fault::Slow},
        {QStringLiteral("5"), Fault::Nulls},          {QStringLiteral("6"), Fault::NotANumber},
    };
    EXPECT_EQ(faults, expected);
    // Reusing the filled map shows that an empty list succeeds and leaves the map empty rather
    // than keeping the earlier entries.
    EXPECT_TRUE(CompanyService::parseFaults({}, &faults, &error));
    EXPECT_TRUE(faults.isEmpty());
}

TEST(CompanyServiceFaults, RefusesUnknownEntries)
{
    // A missing code or mode, an unknown mode, or a known mode in other case is refused, and the
    // error mentions rest/test_faults.
    for (const char *entry : {"900500", "900500:", ":status500", "900500:teapot", "900500:Status500"}) {
        QHash<QString, Fault> faults;
        QString error;
        EXPECT_FALSE(CompanyService::parseFaults({QString::fromLatin1(entry)}, &faults, &error)) << entry;
        EXPECT_TRUE(error.contains(QStringLiteral("rest/test_faults"))) << error.toStdString();
    }
}

} // namespace
