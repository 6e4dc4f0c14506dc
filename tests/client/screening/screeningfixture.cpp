/*
 * Builds an in-memory screening table from seven fixture rows, records and answers message boxes
 * through a hook, and reads an exported workbook back by running a Python script on it.
 * fixtureResult lays out a fixed column list and then one value list per row in the same order.
 * Messages installs its hook when built and replaces it with an empty one when destroyed.
 */
#include "screeningfixture.h"

#include <QJsonDocument>
#include <QProcess>

namespace screeningtest {

namespace {

const QString kBourse = QStringLiteral("بورس");
const QString kFara = QStringLiteral("فرابورس");
const QString kBase = QStringLiteral("\u067E\u0627\u064A\u0647"); // with the Arabic yeh
const QString kCement = QStringLiteral("سيمان");
const QString kCars = QStringLiteral("خودرو");

// Only these values differ between symbols; fixtureResult gives every other column the same text
// on each row.
struct FixtureRow
{
    QString namad;
    QString market;
    QVariant industry;
    QString tadilTick;
    QVariant tadilDiff;
    QVariant rectionDiff;
    QString nav;
    QString pnav;
    bool service;
    QString companyType;
    QString canslimPercent2;
};

QList<FixtureRow> rows()
{
    // Besides numeric text, the rows hold "_", "x", empty strings and null variants. Row F's
    // symbol is spelled with escapes so that it keeps the Arabic kaf.
    return {
        {QStringLiteral("آريا"), kBourse, kCement, "1", "100", "5", "900", "60", false, "1", "48"},
        {QStringLiteral("بكاب"), kFara, kCars, "1", "9", "-3.5", "", "", false, "1", "48"},
        {QStringLiteral("پترول"), kBase, kCement, "1", "45", "12", "300", "80", false, "1", "48"},
        {QStringLiteral("دانا"), kBourse, QVariant(), "-1", QVariant(), QVariant(), "", "", true, "2", "48"},
        {QStringLiteral("سيتا"), kBourse, kCars, "0", "10", "_", "1500", "120", false, "1", "48"},
        {QStringLiteral("\u0643\u0627\u0648\u0647"), kBourse, kCement, "1", "55", "30", "12.5", "_", false, "1", "x"},
        {QStringLiteral("يزد"), kFara, kCement, "1", "200", "40", "2500", "35", false, "5", "48"},
    };
}

} // namespace

QStringList fixtureSymbols()
{
    QStringList out;
    for (const FixtureRow &r : rows())
        out << r.namad;
    return out;
}

QString symbolWithKaf()
{
    return QStringLiteral("\u0643\u0627\u0648\u0647");
}

qdata::ResultSet fixtureResult()
{
    qdata::ResultSet rs;
    // Each column is typed String with size 20. The value lists at the row loop below must follow
    // exactly this order.
    QStringList names = {"namad", "TTM_diff1", "TTM_tick", "TTM_Plus", "CANSLIM_percent1", "CANSLIM_percent2",
                         "CANSLIM_percent3", "CANSLIM_percent4", "CANSLIM1", "CANSLIM2", "CANSLIM3", "CANSLIM4",
                         "CANSLIM_Plus", "tadil_tick", "tadil_plus", "tadil_diff", "type_tolidi", "type_khadamati"};
    // Adds ten columns, tadil_plus_10 through tadil_plus_100, so the table has 18 + 10 + 7 = 35
    // columns.
    for (int p = 10; p <= 100; p += 10)
        names << QStringLiteral("tadil_plus_%1").arg(p);
    names << QStringList{"market", "industry", "rection", "rection_diff", "companyType", "nav", "pnav"};
    for (const QString &n : names)
        rs.columns.append({n, qdata::FieldType::String, 20});

    for (const FixtureRow &r : rows()) {
        // A service row gets type_tolidi "0" and type_khadamati "1"; any other row gets the
        // reverse.
        QList<QVariant> v = {r.namad, "25", "1", "1", "55", r.canslimPercent2, "41", "70", "1200", "900", "300",
                             "800", "1", r.tadilTick, "1", r.tadilDiff, r.service ? "0" : "1", r.service ? "1" : "0"};
        for (int p = 10; p <= 100; p += 10)
            v << QVariant(p == 70 ? "1" : "0");
        v << QVariantList{r.market, r.industry, "1", r.rectionDiff, r.companyType, r.nav, r.pnav};
        rs.rows.append(v);
    }
    return rs;
}

Messages::Messages()
{
    // Every box is appended to boxes. A YesNo box is answered Yes and any other kind Ok, so the
    // code under test goes on without waiting.
    qui::setMessageHook([this](qui::MessageKind kind, const QString &, const QString &text) {
        boxes.append({kind, text});
        return kind == qui::MessageKind::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
    });
}

Messages::~Messages()
{
    qui::setMessageHook({});
}

QJsonObject readSheet(const QString &path, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUARVEL_SCREENING_READSHEET), path});
    // Waits at most 60 seconds. On a timeout or a nonzero exit, stderr goes into error, which must
    // not be null, and an empty object is returned.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &parse);
    if (!doc.isObject()) {
        *error = parse.errorString();
        return {};
    }
    return doc.object();
}

} // namespace screeningtest
