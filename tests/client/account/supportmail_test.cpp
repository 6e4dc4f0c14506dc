// The support e-mail page: every mark filled once with its escaped value,
// read back by Python's HTML parser.
#include "client/core/supportmail.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the page to a temporary file, runs the Python script at QUARVEL_READMAIL on it and parses
// the script's output as a JSON object. A failed open returns an empty object; a run longer than
// 30 s or a nonzero exit adds a test failure with the script's stderr.
QJsonObject readPage(const QString &html)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mail.html"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(html.toUtf8());
    file.close();
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral(QUARVEL_READMAIL), path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The values hold HTML special characters, quotes, a CRLF and marks such as $tel and $code, so a
// second filling pass or a missing escape would show up in the output.
SupportMail::Values sample()
{
    SupportMail::Values v;
    v.date = QStringLiteral("1403/05/09");
    v.name = QStringLiteral("علي <b>$tel</b>");
    v.tel = QStringLiteral("09121234567");
    v.email = QStringLiteral("a&b@mail.example");
    v.code = QStringLiteral("7K2M9QZA");
    v.message = QStringLiteral("سلام \"دوست\" $code و $ORDER_ID\r\nخط دوم & <script>x</script>");
    v.orderId = QStringLiteral("DEMXA1B2");
    v.site = QStringLiteral("https://quarvel.example/?a=1&b=2");
    return v;
}

TEST(SupportMail, MarksAreFilledInOnePassWithoutRegardToCase)
{
    // Marks match whatever their case ($NAME, $Tel), an unknown mark ($other) is left as it is,
    // and marks inside filled values stay literal. For example, the name's <b> becomes &lt;b&gt;
    // and CRLF becomes <br>.
    const QString page = QStringLiteral("[$date|$NAME|$Tel|$email|$code|$message|$order_id|$site|$other]");
    const QString out = SupportMail::fill(page, sample());
    EXPECT_EQ(out, QStringLiteral("[1403/05/09|علي &lt;b&gt;$tel&lt;/b&gt;|09121234567|a&amp;b@mail.example|7K2M9QZA|"
                                  "سلام &quot;دوست&quot; $code و $ORDER_ID<br>خط دوم &amp; &lt;script&gt;x&lt;/script&gt;|"
                                  "DEMXA1B2|https://quarvel.example/?a=1&amp;b=2|$other]"));
}

TEST(SupportMail, ThePageShowsEveryValueAsTyped)
{
    const QString page = SupportMail::pageTemplate();
    ASSERT_FALSE(page.isEmpty());
    const SupportMail::Values v = sample();
    // The filled template is parsed back into its text direction, heading, label/value rows in
    // order, and links. Each value must equal the raw input, showing that the escapes decode to
    // exactly what was typed.
    const QJsonObject read = readPage(SupportMail::fill(page, v));
    EXPECT_EQ(read.value(QStringLiteral("dir")).toString(), QStringLiteral("rtl"));
    EXPECT_EQ(read.value(QStringLiteral("heading")).toString(), QStringLiteral("کد درخواست #7K2M9QZA"));
    const QJsonArray rows = read.value(QStringLiteral("rows")).toArray();
    const std::pair<QString, QString> expected[] = {
        {QStringLiteral("نام و نام خانوادگی"), v.name}, {QStringLiteral("تاریخ:"), v.date},
        {QStringLiteral("تلفن:"), v.tel},              {QStringLiteral("ایمیل:"), v.email},
        {QStringLiteral("کد فرستنده"), v.orderId},
        // The parser reads <br> as a line feed.
        {QStringLiteral("پیام:"), QString(v.message).replace(QLatin1String("\r\n"), QLatin1String("\n"))},
    };
    ASSERT_EQ(rows.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonArray row = rows.at(i).toArray();
        EXPECT_EQ(row.at(0).toString(), expected[i].first);
        EXPECT_EQ(row.at(1).toString(), expected[i].second) << expected[i].first.toStdString();
    }
    const QJsonArray links = read.value(QStringLiteral("links")).toArray();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.at(0).toString(), v.site);
}

} // namespace
