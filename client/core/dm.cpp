/*
 * Runs the program's datasets against the local MariaDB database through one owned connection.
 * Each table or query gets a source lambda that calls run, and run opens the connection on demand
 * and raises QuarvelError on failure. Queries read their SQL text and parameter members at every
 * open, so openQuery changes a query by closing it, storing new text and parameters, and opening
 * it again. Field lists, master-detail links and calculation and filter events are attached in the
 * constructor, after the sources are set.
 */
#include "client/core/dm.h"

#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/errors.h"
#include "common/localdatabase.h"
#include "common/settings.h"
#include "platform/mysql/connection.h"


using qdata::FieldDef;
using qdata::FieldType;

namespace {

FieldDef str(const char *name, int size)
{
    return FieldDef::string(QString::fromLatin1(name), size);
}

FieldDef calc(const char *name, FieldType type, int size = 0)
{
    return FieldDef::calculated(QString::fromLatin1(name), type, size);
}

FieldDef icalc(const char *name, FieldType type, int size = 0)
{
    return FieldDef::internalCalc(QString::fromLatin1(name), type, size);
}

FieldDef data(const char *name, FieldType type)
{
    return FieldDef::data(QString::fromLatin1(name), type);
}

// An empty driver message is replaced by a text carrying the numeric error code, so the raised
// error is never blank.
QString localFailure(const qmysql::Error &error)
{
    return error.message.isEmpty() ? QStringLiteral("local database error %1").arg(error.code) : error.message;
}

} // namespace

TDm::TDm(QObject *parent)
    : QObject(parent)
    , industryTbl(QStringLiteral("industryTbl"))
    , companyTbl(QStringLiteral("companyTbl"))
    , seasonQry(QStringLiteral("seasonQry"))
    , seasonQrySQL(QStringLiteral("select * from season"))
    , prdQry(QStringLiteral("prdQry"))
    , prdQrySQL(QStringLiteral("select * from forush"))
    , tessavarQry(QStringLiteral("tessavarQry"))
    , tessavarQrySQL(QStringLiteral("select * from tessavar"))
    , tradeQry(QStringLiteral("tradeQry"))
    , tradeQrySQL(QStringLiteral("select * from trades"))
    , UniQuery1(QStringLiteral("UniQuery1"))
    , UniQuery1SQL(QStringLiteral("select * from trades"))
    , industryVirTbl(QStringLiteral("industryVirTbl"))
    , companyVirTbl(QStringLiteral("companyVirTbl"))
    , m_connection(std::make_unique<qmysql::Connection>())
{
    // The tables use fixed statements; the queries read their ...SQL and ...Params members only
    // when opened, so a new text takes effect on the next Open.
    industryTbl.SetSource([this] { return run(QStringLiteral("select * from industries"), {}); });
    companyTbl.SetSource([this] { return run(QStringLiteral("select * from companies"), {}); });
    seasonQry.SetSource([this] { return run(seasonQrySQL, seasonQryParams); });
    prdQry.SetSource([this] { return run(prdQrySQL, prdQryParams); });
    tessavarQry.SetSource([this] { return run(tessavarQrySQL, tessavarQryParams); });
    tradeQry.SetSource([this] { return run(tradeQrySQL, tradeQryParams); });
    UniQuery1.SetSource([this] { return run(UniQuery1SQL, UniQuery1Params); });

    // companyTbl is ordered by its industry index and shows only the companies whose industry
    // matches the name of industryTbl's current row.
    companyTbl.AddIndex(QStringLiteral("industry"), QStringLiteral("industry"));
    companyTbl.SetIndexName(QStringLiteral("industry"));
    companyTbl.SetMasterSource(&industryTbl);
    companyTbl.SetMasterFields(QStringLiteral("name"));
    companyTbl.SetDetailFields(QStringLiteral("industry"));

    declareFields();
    hookEvents();
}

void TDm::declareFields()
{
    for (const FieldDef &def : {str("code", 5), str("name", 45)})
        industryVirTbl.AddField(def);
    for (const FieldDef &def :
         {str("code", 12), str("industry", 45), str("latin_namad", 25), str("namad", 12), str("name", 50)})
        companyVirTbl.AddField(def);
    // The virtual company table is linked to the database industry table, not to industryVirTbl.
    companyVirTbl.SetMasterSource(&industryTbl);
    companyVirTbl.SetMasterFields(QStringLiteral("name"));
    companyVirTbl.SetDetailFields(QStringLiteral("industry"));

    // The quarterly rows; the numeric copies are stored so that they sort.
    for (const FieldDef &def :
         {str("namad", 30), str("year", 4), str("period", 2), str("value", 15), str("net_benefit", 15),
          str("TTM", 15), calc("label", FieldType::String, 30), data("id", FieldType::Integer), str("CANSLIM", 10),
          calc("int_CANSLIM", FieldType::Integer), icalc("int_TTM", FieldType::LargeInt),
          calc("period_calc", FieldType::String, 20)})
        seasonQry.AddField(def);

    // The screening rows keep every column of the table (the industry list,
    // the search and the company type read some the marks do not); the six
    // local marks follow them.
    for (const FieldDef &def :
         {icalc("Canslim_tick_calc", FieldType::String, 20), icalc("TTM_tick_calc", FieldType::String, 20),
          icalc("TTM_plus_calc", FieldType::String, 20), icalc("Canslim_plus_calc", FieldType::String, 20),
          icalc("tadil_tick_calc", FieldType::String, 40), icalc("tadil_plus_calc", FieldType::String, 40)})
        tessavarQry.AddField(def);

    for (const FieldDef &def :
         {str("namad", 12), str("name", 45), data("count", FieldType::Integer), data("volume", FieldType::LargeInt),
          data("value", FieldType::LargeInt), data("last_day_pice", FieldType::Integer),
          data("first_price", FieldType::Integer), data("last_deal_price", FieldType::Integer),
          data("last_deal_change", FieldType::Integer), data("last_deal_percent", FieldType::Float),
          data("closing_price", FieldType::Integer), data("closing_pice_change", FieldType::Integer),
          data("closing_price_percent", FieldType::Float), data("min_price", FieldType::Integer),
          data("max_price", FieldType::Integer), str("year", 5), str("month", 5), str("day", 5), str("date_per", 12),
          str("date_eng", 12), data("intDate", FieldType::Integer), str("hoghughi_kharid", 20),
          str("hoghughi_forush", 20), str("haghighi_kharid", 20), str("haghighi_forush", 20), str("haghighi_net", 20),
          str("hoghughi_net", 20), calc("calc_haghighi", FieldType::Float), calc("calc_hoghughi", FieldType::Float),
          calc("calc_price", FieldType::Float), calc("norm_haghighi", FieldType::Float),
          calc("norm_price", FieldType::Float)})
        tradeQry.AddField(def);
}

void TDm::hookEvents()
{
    seasonQry.SetOnCalcFields([this](qdata::DataSet &d) { seasonQryCalcFields(d); });
    tradeQry.SetOnCalcFields([this](qdata::DataSet &d) { tradeQryCalcFields(d); });
    // UniQuery1 carries the trade query's calculation event too.
    UniQuery1.SetOnCalcFields([this](qdata::DataSet &d) { tradeQryCalcFields(d); });
    tessavarQry.SetOnCalcFields([this](qdata::DataSet &d) { tessavarQryCalcFields(d); });
    tessavarQry.SetOnFilterRecord([this](qdata::DataSet &d) { return tessavarQryFilterRecord(d); });
    companyTbl.SetOnFilterRecord([this](qdata::DataSet &d) { return companyTblFilterRecord(d); });
}

// Exact, case-sensitive comparison with "Local"; it is false while mainFrm is null.
bool isLocalDataPath()
{
    return mainFrm && mainFrm->Server_type == QLatin1String("Local");
}

TDm::~TDm() = default;

// Opening can raise QuarvelError, and this handler does not catch it.
void TDm::DataModuleCreate()
{
    if (isLocalDataPath())
        OpenConnection();
    else
        CloseConnection();
}

qmysql::ConnectParams TDm::connectParams()
{
    return localDatabaseParams();
}

void TDm::OpenConnection()
{
    // An early return makes repeated opens cheap, and run relies on this on every call.
    if (m_connection->isOpen())
        return;
    const qmysql::ConnectParams params = connectParams();
    qmysql::Error error;
    if (!m_connection->open(params, &error)) {
        // Closing after a failed open leaves the connection in a known closed state, so the next
        // call starts a fresh attempt.
        m_connection->close();
        throw QuarvelError(localFailure(error));
    }
}

void TDm::CloseConnection()
{
    m_connection->close();
}

bool TDm::Connected() const
{
    return m_connection->isOpen();
}

std::vector<qdata::DataSet *> TDm::tablesAndQueries()
{
    // Only the database-backed sets; the two virtual tables are not listed and so are never opened
    // by OpenAll.
    return {&industryTbl, &companyTbl, &seasonQry, &prdQry, &tessavarQry, &tradeQry, &UniQuery1};
}

void TDm::OpenAll()
{
    OpenConnection();
    // Already active sets are skipped, so a second OpenAll reopens nothing. An exception from one
    // Open leaves the later sets unopened.
    for (qdata::DataSet *ds : tablesAndQueries()) {
        if (!ds->Active())
            ds->Open();
    }
}

void TDm::openQuery(qdata::DataSet &query, const QString &sql, const qmysql::Params &params)
{
    // Maps each query to the members its source lambda reads; the tables and virtual tables have
    // no entry and so are refused.
    const std::pair<qdata::DataSet *, std::pair<QString *, qmysql::Params *>> texts[] = {
        {&seasonQry, {&seasonQrySQL, &seasonQryParams}}, {&prdQry, {&prdQrySQL, &prdQryParams}},
        {&tessavarQry, {&tessavarQrySQL, &tessavarQryParams}}, {&tradeQry, {&tradeQrySQL, &tradeQryParams}},
        {&UniQuery1, {&UniQuery1SQL, &UniQuery1Params}}};
    for (const auto &[ds, text] : texts) {
        if (ds != &query)
            continue;
        // The query is closed before its text changes so that the following Open runs the new
        // statement. If Open raises, the query stays closed with the new text stored.
        query.Close();
        *text.first = sql;
        *text.second = params;
        query.Open();
        return;
    }
    // Reached for any data set not in the map, for example companyTbl.
    throw QuarvelError(QStringLiteral("%1 is not a query of the local data module.").arg(query.objectName()));
}

qdata::ResultSet TDm::run(const QString &sql, const qmysql::Params &params)
{
    // Every fetch goes through here, so the first open of any table or query also opens the
    // connection.
    OpenConnection();
    qdata::ResultSet result;
    qmysql::Error error;
    // Only a lost link closes the connection; other query errors leave it open for the next
    // statement.
    if (!m_connection->query(sql, params, &result, &error)) {
        // A lost link leaves the connection closed, so the next open tries again.
        if (error.isConnectionLost())
            m_connection->close();
        throw QuarvelError(localFailure(error));
    }
    return result;
}
