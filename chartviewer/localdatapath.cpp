/*
 * Reads price rows from the local database and writes today's row to it through one connection
 * that opens on first use. Every public call goes through ensureOpen. When a query loses the
 * connection, it is closed so the next call reopens it. storeToday checks and converts the row in
 * storeParams before opening anything, so a refused row writes nothing and needs no connection.
 */
#include "chartviewer/localdatapath.h"

#include "chartviewer/todayrow.h"
#include "common/errors.h"
#include "common/localdatabase.h"
#include "common/pdate.h"
#include "common/pricefigure.h"
#include "common/settings.h"

#include <QDateTime>

namespace {

QString failure(const qmysql::Error &error)
{
    // An error without a message still gives readable text by naming its code.
    return error.message.isEmpty() ? QStringLiteral("local database error %1").arg(error.code) : error.message;
}

} // namespace

void LocalDataPath::connect()
{
    ensureOpen();
}

void LocalDataPath::ensureOpen()
{
    if (m_connection.isOpen())
        return;
    qmysql::Error error;
    if (!m_connection.open(localDatabaseParams(), &error)) {
        // Closes after a failed open so the next call starts from a closed connection and tries
        // again.
        m_connection.close();
        throw QuarvelError(failure(error));
    }
}

qdata::ResultSet LocalDataPath::rows(const QString &symbol, qint64 sinceDay)
{
    ensureOpen();
    qdata::ResultSet result;
    qmysql::Error error;
    // The symbol and the day bound go in as named parameters, with the day as text. intDate >
    // sinceDay keeps only days strictly after it, and the descending order is what fromLocalRows
    // reverses.
    if (!m_connection.query(QStringLiteral("select first_price,max_price,min_price,last_deal_price,date_per from trades\n"
                                           "where (namad=:namad) and (intDate>:intDate)\n"
                                           "order by intdate desc"),
                            {{QStringLiteral("namad"), symbol}, {QStringLiteral("intDate"), QString::number(sinceDay)}},
                            &result, &error)) {
        // Only a lost connection is closed for reopening; other errors leave it open.
        if (error.isConnectionLost())
            m_connection.close();
        throw QuarvelError(failure(error));
    }
    return result;
}

QList<ChartPoint> LocalDataPath::points(const QString &symbol, qint64 sinceDay, PriceKind)
{
    // The local path has one price kind.
    return ChartPoints::fromLocalRows(rows(symbol, sinceDay));
}

QString LocalDataPath::upsertText()
{
    // On a duplicate key the four prices and date_per are overwritten with the new values; namad
    // and intDate are not updated.
    return QStringLiteral(
        "insert into trades (namad, first_price, last_deal_price, min_price, max_price, date_per, intDate)\n"
        "values (:namad, :first_price, :last_deal_price, :min_price, :max_price, :date_per, :intdate)\n"
        "on duplicate key update first_price=values(first_price), last_deal_price=values(last_deal_price), "
        "min_price=values(min_price), max_price=values(max_price), date_per=values(date_per)");
}

qmysql::Params LocalDataPath::storeParams(const TodayRow &row, double today)
{
    const QString refused = QStringLiteral("Today's prices are refused, nothing was written: ");
    // Every check runs before any value reaches the database, so a bad row raises with nothing
    // written.
    if (row.namad.trimmed().isEmpty())
        throw QuarvelError(refused + QStringLiteral("the symbol is empty."));
    qmysql::Params params{{QStringLiteral("namad"), row.namad}};
    const std::pair<const char *, QString> prices[] = {{"first_price", row.prices.first},
                                                        {"last_deal_price", row.prices.last},
                                                        {"min_price", row.prices.min},
                                                        {"max_price", row.prices.max}};
    for (const auto &[name, text] : prices) {
        // Each price is normalised and then must parse and be above zero, so an empty or "0"
        // figure is refused. The message quotes at most 40 characters of the original text.
        const QString figure = PriceFigure::normalise(text);
        bool ok = false;
        const double value = figure.toDouble(&ok);
        if (figure.isEmpty() || !ok || value <= 0)
            throw QuarvelError(refused + QStringLiteral("%1 \"%2\" is not a positive number.")
                                             .arg(QLatin1String(name), text.left(40)));
        params.append({QLatin1String(name), value});
    }
    // The row must carry today's Persian date and its matching day number, both derived from the
    // local clock passed in; a row dated any other day is refused.
    const QString todayText = GerToPersian(today);
    if (row.datePer != todayText || row.intDate != PersianToInt(todayText))
        throw QuarvelError(refused + QStringLiteral("the date \"%1\" is not today's (%2).").arg(row.datePer.left(20),
                                                                                                 todayText));
    params.append({QStringLiteral("date_per"), row.datePer});
    params.append({QStringLiteral("intdate"), row.intDate});
    return params;
}

void LocalDataPath::storeToday(const TodayRow &row)
{
    // The check comes before ensureOpen, so a refused row never opens the connection.
    const qmysql::Params params = storeParams(row, DateTimeFromQDateTime(QDateTime::currentDateTime()));
    ensureOpen();
    qmysql::Error error;
    if (!m_connection.execute(upsertText(), params, nullptr, &error)) {
        if (error.isConnectionLost())
            m_connection.close();
        throw QuarvelError(failure(error));
    }
}
