/*
 * Builds the watch-list spreadsheet and its credit line. exportTable pairs eleven column titles
 * and widths with a row number followed by ten field values per record, read in the table's
 * current order.
 */
#include "client/screening/basketexport.h"

#include "common/settings.h"
#include "platform/data/dataset.h"

namespace Basket {

qsheets::TitledTable exportTable(const qdata::DataSet &basket, const QString &persianDate, const QString &credit)
{
    qsheets::TitledTable t;
    t.title = QStringLiteral("Tessavar من در تاریخ: ") + persianDate;
    t.credit = credit;
    t.headers = {QStringLiteral("ردیف"),           QStringLiteral("نماد"),
                 QStringLiteral("تایید سودآوری"),    QStringLiteral("برتری سودآوری"),
                 QStringLiteral("تایید کانسلیم"),    QStringLiteral("برتری کانسلیم"),
                 QStringLiteral("تایید توان تعدیل"), QStringLiteral("%"),
                 QStringLiteral("برتری نرخ فروش"),   QStringLiteral("برتری مقدار فروش"),
                 QStringLiteral("%")};
    t.columnWidths = {1280, 3328, 3328, 3328, 3328, 3328, 3328, 1820, 3380, 3380, 1820};

    static const char *const fields[] = {"namad",     "TtmTick",    "TtmPlus",   "CanTick", "CanPlus",
                                         "TadilTick", "tadil_diff", "TadilPlus", "rection", "rection_diff"};
    QList<int> indexes;
    // An index below zero, for a field the table lacks, yields an empty cell, so later values keep
    // their columns.
    for (const char *name : fields)
        indexes << basket.FieldIndex(QLatin1String(name));
    for (int r = 0; r < basket.RecordCount(); ++r) {
        // Row numbers start at 1 and follow the reading order, not the position field.
        QList<QVariant> row{QVariant(r + 1)};
        for (int f : std::as_const(indexes))
            row << (f >= 0 ? basket.ValueAt(r, f) : QVariant());
        t.rows << row;
    }
    return t;
}

QString exportCreditLine()
{
    const QString line = Settings::value(QStringLiteral("Export/CreditLine"));
    // An unset setting and one set to an empty text both give the built-in line.
    return line.isEmpty() ? QStringLiteral("تهیه شده با نرم افزار Tessavar سهام") : line;
}

} // namespace Basket
