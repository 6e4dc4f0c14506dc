/*
 * Handles the TradesStoreToday statement. applies recognises it by name, and upsertText gives the
 * statement run in its place: an insert that updates the existing row on a duplicate key. bind
 * turns the client's name/value pairs into typed parameters for that text. It refuses the row
 * unless both dates match the given today.
 */
#include "server/tradestoreguard.h"

#include "common/pdate.h"
#include "common/pricefigure.h"
#include "common/statements.h"
#include "server/parambinder.h"

namespace TradeStoreGuard {

bool applies(const Statements::Statement &statement)
{
    return statement.name == QLatin1String("TradesStoreToday");
}

QString upsertText()
{
    // On a duplicate key the four prices and date_per are replaced, while intDate keeps its stored
    // value.
    return QStringLiteral(
        "insert into trades (namad, first_price, last_deal_price, min_price, max_price, date_per, intDate)\n"
        "values (:namad, :first_price, :last_deal_price, :min_price, :max_price, :date_per, :intdate)\n"
        "on duplicate key update first_price=values(first_price), last_deal_price=values(last_deal_price), "
        "min_price=values(min_price), max_price=values(max_price), date_per=values(date_per)");
}

bool bind(const QList<QPair<QString, QString>> &pairs, double today, qmysql::Params *out, QString *error)
{
    const QString refused = QStringLiteral("Today's prices are refused, nothing was written: ");
    // Cleared first and filled as checks pass, so after a false return `out` may hold a partial
    // list and should not be used.
    out->clear();
    // Looks up one parameter by name; when it is missing, sets the shared refusal message and
    // returns false.
    const auto value = [&](const char *name, QString *v) {
        if (ParamBinder::valueOf(pairs, QLatin1String(name), v))
            return true;
        *error = refused + QStringLiteral("the value of %1 is missing.").arg(QLatin1String(name));
        return false;
    };
    QString namad;
    if (!value("namad", &namad))
        return false;
    if (namad.trimmed().isEmpty()) {
        *error = refused + QStringLiteral("the symbol is empty.");
        return false;
    }
    out->append({QStringLiteral("namad"), namad});
    // Each price is first passed through PriceFigure::normalise; an empty result or a failed
    // numeric conversion refuses the row, quoting at most 40 characters of the raw text.
    for (const char *name : {"first_price", "last_deal_price", "min_price", "max_price"}) {
        QString text;
        if (!value(name, &text))
            return false;
        const QString figure = PriceFigure::normalise(text);
        QVariant number;
        if (figure.isEmpty() || !ParamBinder::toNumber(figure, &number)) {
            *error = refused + QStringLiteral("%1 \"%2\" is not a positive number.")
                                   .arg(QLatin1String(name), text.left(40));
            return false;
        }
        out->append({QLatin1String(name), number});
    }
    QString date;
    QString day;
    if (!value("date_per", &date) || !value("intdate", &day))
        return false;
    // date_per must equal the text of today exactly, with no trimming.
    const QString todayText = GerToPersian(today);
    if (date != todayText) {
        *error = refused + QStringLiteral("the date \"%1\" is not today's (%2).").arg(date.left(20), todayText);
        return false;
    }
    bool ok = false;
    // intdate is trimmed and must equal the day number of today's text, so both date fields
    // describe the same day.
    const qint64 dayNumber = day.trimmed().toLongLong(&ok);
    if (!ok || dayNumber != PersianToInt(todayText)) {
        *error = refused + QStringLiteral("intdate \"%1\" is not the day number of %2.").arg(day.left(20), todayText);
        return false;
    }
    out->append({QStringLiteral("date_per"), date});
    // The day is bound as an integer, not as the client's text.
    out->append({QStringLiteral("intdate"), dayNumber});
    return true;
}

} // namespace TradeStoreGuard
