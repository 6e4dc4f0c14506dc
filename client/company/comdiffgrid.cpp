/*
 * Builds the rows and column layout of the peer comparison grid from a company-data JSON reply,
 * and decides whether a reply was refused. columnTitles, columnWidths and the cell indexes that
 * row fills all run over the same sixteen columns in the same order, so a column added or moved
 * must change all three together. Each numeric cell keeps a sort value parsed from the raw reply
 * text, while the shown text may be reformatted.
 */
#include "client/company/comdiffgrid.h"

#include "client/company/companyinfofill.h"
#include "common/func1.h"
#include "platform/json/jsonvalue.h"

namespace peers {

QStringList columnTitles()
{
    return {QStringLiteral("نماد"),          QStringLiteral("بازار"),          QStringLiteral("وضعیت"),
            QStringLiteral("قیمت پایانی"),   QStringLiteral("%"),              QStringLiteral("تعداد معاملات"),
            QStringLiteral("ارزش معاملات"),  QStringLiteral("حجم معاملات"),    QStringLiteral("میانگین حجم ماه"),
            QStringLiteral("حجم مبنا"),      QStringLiteral("تعداد کل سهام"),  QStringLiteral("سهام شناور"),
            QStringLiteral("EPS"),           QStringLiteral("P/E (شرکت)"),     QStringLiteral("P/E (گروه)"),
            QStringLiteral("P/S")};
}

QList<int> columnWidths()
{
    // Each width belongs to the title at the same position, and the sixteen entries match
    // ColumnCount.
    return {75, 144, 73, 76, 44, 85, 86, 85, 88, 71, 85, 72, 81, 73, 73, 115};
}

namespace {

Cell plain(const QString &text)
{
    return Cell{text, QColor(), CorrectFloatOrNone(text)};
}

// A value shown through N: the number stays behind the text for sorting.
Cell scaled(const QString &text)
{
    return Cell{glance::N(text), QColor(), CorrectFloatOrNone(text)};
}

} // namespace

Row row(const qjson::Value &data, bool company)
{
    const auto v = [&data](const char *path) { return data.textAt(QString::fromLatin1(path)); };
    Row r;
    r[0] = Cell{glance::storedSymbol(v("symbol")), QColor(), std::nullopt};
    r[1] = Cell{glance::splitTitle(v("title")).after, QColor(), std::nullopt};
    const QString status = v("symbol_status");
    // Only the one status text compared here is drawn in black; any other status, including an
    // empty one, is drawn in red.
    r[2] = Cell{status, status == QStringLiteral("مجاز") ? glance::Black : glance::Red, std::nullopt};
    r[3] = plain(v(company ? "price.final" : "price.close"));
    const QString percent = v(company ? "price.final_percent" : "price.close_percent");
    r[4] = plain(percent);
    r[4].colour = glance::changeColour(percent);
    r[5] = scaled(v("trade_count"));
    r[6] = scaled(v("trade_value"));
    r[7] = scaled(v("trade_volume"));
    r[8] = scaled(v("month_vol_avg"));
    r[9] = scaled(v("BaseVol"));
    r[10] = scaled(v("tedad_saham"));
    const QString shenavar = v("saham_shenavar");
    // freeFloatCell decides the shown text. When it yields an empty text, the cell also gets no
    // sort value, so a blank cell never sorts as a number.
    r[11] = Cell{glance::freeFloatCell(shenavar), QColor(),
                 glance::freeFloatCell(shenavar).isEmpty() ? std::nullopt : CorrectFloatOrNone(shenavar)};
    r[12] = plain(v("EPS"));
    r[13] = plain(v("PE"));
    r[14] = plain(v("SectorPE"));
    r[15] = plain(v("PS"));
    return r;
}

bool refused(const QString &text, const qjson::Value &root)
{
    if (text.contains(QLatin1String("Error")))
        return true;
    const qjson::Value *result = root.member(u"result");
    if (!result || (result->kind() != qjson::Kind::Number && result->kind() != qjson::Kind::String))
        return false;
    bool ok = false;
    // Numeric and string results are both read through their text. For example, " 0 " trims to 0
    // and is refused, while "0.0" or "abc" fail toLongLong and are accepted.
    const qint64 n = result->text().trimmed().toLongLong(&ok);
    return ok && n == 0;
}

} // namespace peers
