/*
 * Builds the meetings spreadsheet table from a dataset and screens link texts so that only web
 * addresses reach the browser. Both functions keep no state and read nothing but their arguments.
 */
#include "client/company/majmaexport.h"

#include "platform/data/dataset.h"

namespace majma {

qsheets::TitledTable exportTable(const qdata::DataSet &meetings, const QString &persianDate, const QString &credit)
{
    qsheets::TitledTable t;
    t.title = QStringLiteral("مجامع پیش رو در تاریخ: ") + persianDate;
    t.credit = credit;
    t.headers = {QStringLiteral("ردیف"),      QStringLiteral("نماد"),       QStringLiteral("تاریخ مجمع"),
                 QStringLiteral("زمان مجمع"), QStringLiteral("موضوع جلسه"), QStringLiteral("شرح")};
    t.columnWidths = {1280, 3328, 3328, 3328, 20480, 30720};

    // The dataset fields behind the five data columns, in header order after the row number.
    static const char *const fields[] = {"namad", "date", "time", "dastur", "detail"};
    QList<int> indexes;
    for (const char *name : fields)
        indexes << meetings.FieldIndex(QLatin1String(name));
    for (int r = 0; r < meetings.RecordCount(); ++r) {
        QList<QVariant> row{QVariant(r + 1)};
        for (int f : std::as_const(indexes))
            row << (f >= 0 ? meetings.ValueAt(r, f) : QVariant());
        t.rows << row;
    }
    return t;
}

QUrl webAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url;
}

} // namespace majma
