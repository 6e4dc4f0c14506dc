/*
 * Sets up the remote data module, in which each client dataset fetches read-only rows through its
 * own server method bound to SQLConnection. Hosts, port, context and timeouts come from the
 * settings; the constructor applies them, then links datasets to methods, declares fields and
 * hooks events. DataModuleCreate must run afterwards. It tries the host list in one of two random
 * orders until a server reports it is updated, shows the result in the main window's server panel,
 * and probes the direct-write connection when the chosen host is not the primary address.
 */
#include "client/core/dmserver.h"

#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/servermethods1client.h"
#include "common/settings.h"

#include <QRandomGenerator>

using qdata::FieldDef;
using qdata::FieldType;

namespace {

// Every server method calls the first remote method except TessavarSqlServerMethod, which calls
// the second.
const QString kGetTable = QStringLiteral("TServerMethods1.GetTable");
const QString kGetTableTessavar1 = QStringLiteral("TServerMethods1.GetTableTessavar1");

void declare(qdata::DataSet &ds, std::initializer_list<FieldDef> defs)
{
    for (const FieldDef &def : defs)
        ds.AddField(def);
}

FieldDef str(const char *name, int size)
{
    return FieldDef::string(QString::fromLatin1(name), size);
}

FieldDef integer(const char *name)
{
    return FieldDef::data(QString::fromLatin1(name), FieldType::Integer);
}

FieldDef calc(const char *name, FieldType type, int size = 0)
{
    return FieldDef::calculated(QString::fromLatin1(name), type, size);
}

FieldDef icalc(const char *name, FieldType type, int size = 0)
{
    return FieldDef::internalCalc(QString::fromLatin1(name), type, size);
}

} // namespace

// Every server method uses SQLConnection. SQLConnection1 and SQLConnection2 get hosts only in
// DataModuleCreate.
TDmServer::TDmServer(QObject *parent)
    : QObject(parent)
    , companySqlServerMethod(&SQLConnection, kGetTable)
    , companyCTbl(QStringLiteral("companyCTbl"))
    , industrySqlServerMethod(&SQLConnection, kGetTable)
    , industryCTbl(QStringLiteral("industryCTbl"))
    , SeasonSqlServerMethod(&SQLConnection, kGetTable)
    , SeasonClientDataSet(QStringLiteral("SeasonClientDataSet"))
    , prdSqlServerMethod(&SQLConnection, kGetTable)
    , prdClientDataSet(QStringLiteral("prdClientDataSet"))
    , TradeServerMethod(&SQLConnection, kGetTable)
    , TradeClientDataSet(QStringLiteral("TradeClientDataSet"))
    , Trade2ServerMethod(&SQLConnection, kGetTable)
    , Trade2ClientDataSet(QStringLiteral("Trade2ClientDataSet"))
    , Trade3ServerMethod(&SQLConnection, kGetTable)
    , Trade3ClientDataSet(QStringLiteral("Trade3ClientDataSet"))
    , chartServerMethod(&SQLConnection, kGetTable)
    , chartClientDataSet(QStringLiteral("chartClientDataSet"))
    , shakhesSqlServerMethod(&SQLConnection, kGetTable)
    , shakhesClientDataSet(QStringLiteral("shakhesClientDataSet"))
    , majmaServerMethod(&SQLConnection, kGetTable)
    , majmaClientDataSet(QStringLiteral("majmaClientDataSet"))
    , financeServerMethod(&SQLConnection, kGetTable)
    , financeClientDataSet(QStringLiteral("financeClientDataSet"))
    , comServerMethod(&SQLConnection, kGetTable)
    , comClientDataSet(QStringLiteral("comClientDataSet"))
    , TessavarSqlServerMethod(&SQLConnection, kGetTableTessavar1)
    , TessavarClientDataSet(QStringLiteral("TessavarClientDataSet"))
    , quarvelHisServerMethod(&SQLConnection, kGetTable)
    , quarvelHisClientDataSet(QStringLiteral("quarvelHisClientDataSet"))
    , informSqlServerMethod(&SQLConnection, kGetTable)
    , informClientDataSet(QStringLiteral("informClientDataSet"))
    , TimeServerMethod(&SQLConnection, kGetTable)
    , TimeClientDataSet(QStringLiteral("TimeClientDataSet"))
    , updateServerMethod(&SQLConnection, kGetTable)
    , updateClientDataSet(QStringLiteral("updateClientDataSet"))
    , SqlServerMethod2(&SQLConnection, kGetTable)
    , ClientDataSet2(QStringLiteral("ClientDataSet2"))
    , SqlServerMethod3(&SQLConnection, kGetTable)
    , ClientDataSet3(QStringLiteral("ClientDataSet3"))
    , accountSqlServerMethod(&SQLConnection, kGetTable)
    , accountClientDataSet(QStringLiteral("accountClientDataSet"))
    , myBasketVirTbl(QStringLiteral("myBasketVirTbl"))
    , drawHostList([] { return static_cast<int>(QRandomGenerator::global()->bounded(1, 3)); })
{
    // Must come first: it fills HostName1 and HostName2, which DataModuleCreate reads.
    setUpConnections();

    // Every chain's client dataset fetches through its server method.
    const std::pair<qdata::DataSet *, TSqlServerMethod *> chains[] = {
        {&companyCTbl, &companySqlServerMethod}, {&industryCTbl, &industrySqlServerMethod},
        {&SeasonClientDataSet, &SeasonSqlServerMethod}, {&prdClientDataSet, &prdSqlServerMethod},
        {&TradeClientDataSet, &TradeServerMethod}, {&Trade2ClientDataSet, &Trade2ServerMethod},
        {&Trade3ClientDataSet, &Trade3ServerMethod}, {&chartClientDataSet, &chartServerMethod},
        {&shakhesClientDataSet, &shakhesSqlServerMethod}, {&majmaClientDataSet, &majmaServerMethod},
        {&financeClientDataSet, &financeServerMethod}, {&comClientDataSet, &comServerMethod},
        {&TessavarClientDataSet, &TessavarSqlServerMethod}, {&quarvelHisClientDataSet, &quarvelHisServerMethod},
        {&informClientDataSet, &informSqlServerMethod}, {&TimeClientDataSet, &TimeServerMethod},
        {&updateClientDataSet, &updateServerMethod}, {&ClientDataSet2, &SqlServerMethod2},
        {&ClientDataSet3, &SqlServerMethod3}, {&accountClientDataSet, &accountSqlServerMethod},
    };
    for (const auto &[dataSet, method] : chains) {
        // The lambda keeps a pointer to the member server method, so rows are fetched only when
        // the dataset is opened.
        dataSet->SetSource([method] { return method->Fetch(); });
        dataSet->SetReadOnly(true);
    }

    declareFields();
    hookEvents();
}

TDmServer::~TDmServer()
{
    // Windows that outlive the module may hear from its datasets as they go:
    // they find no module then, not one half destroyed.
    if (DmServer == this)
        DmServer = nullptr;
}

void TDmServer::setUpConnections()
{
    // Missing settings fall back to these defaults: the connection's default port, a 5000 ms
    // connect timeout, a 60000 ms call timeout and the "datasnap/" context.
    const int port = Settings::intValue(QStringLiteral("Server/Port"), qremote::Connection::DefaultPort);
    const int connectMs = Settings::intValue(QStringLiteral("Server/ConnectTimeoutMs"), 5000);
    const int callMs = Settings::intValue(QStringLiteral("Server/CallTimeoutMs"), 60000);
    const QString context = Settings::value(QStringLiteral("Server/Context"), QStringLiteral("datasnap/"));
    // All three connections share port, context and timeouts; they differ only in host.
    for (qremote::Connection *c : {&SQLConnection, &SQLConnection1, &SQLConnection2}) {
        c->setPort(port);
        c->setContext(context);
        c->setConnectTimeoutMs(connectMs);
        c->setCallTimeoutMs(callMs);
    }

    const QString primaryName = Settings::value(QStringLiteral("Server/PrimaryHostName"));
    const QString primaryAddress = Settings::value(QStringLiteral("Server/PrimaryAddress"));
    const QString otherName = Settings::value(QStringLiteral("Server/AlternativeHostName"));
    const QString otherAddress = Settings::value(QStringLiteral("Server/AlternativeAddress"));
    // Each list holds four entries in name, address order, primary pair first. HostName2 puts the
    // alternative pair first, so index 1 of HostName1 is always the primary address.
    HostName1 = {primaryName, primaryAddress, otherName, otherAddress};
    HostName2 = {otherName, otherAddress, primaryName, primaryAddress};
}

void TDmServer::declareFields()
{
    companyCTbl.AddIndex(QStringLiteral("industry"), QStringLiteral("industry"));

    declare(industryCTbl, {calc("best_industry", FieldType::Boolean), str("code", 10), str("name", 100),
                           str("rate", 20)});

    declare(SeasonClientDataSet,
            {str("namad", 31), str("year", 5), str("period", 3), str("value", 16), str("net_benefit", 16),
             str("TTM", 16), calc("label", FieldType::String, 60), integer("id"), str("CANSLIM", 11),
             calc("int_CANSLIM", FieldType::Integer), integer("pub_intDate"), str("pub_date_per", 20),
             calc("period_calc", FieldType::String, 20), icalc("int_TTM", FieldType::LargeInt),
             str("end_to_date", 12), str("end_to_dateInt", 11)});

    declare(Trade2ClientDataSet,
            {str("namad", 13), integer("last_deal_price"), integer("intDate"), str("haghighi_net", 21),
             str("hoghughi_net", 21), calc("calc_haghighi", FieldType::Float), calc("calc_hoghughi", FieldType::Float),
             calc("calc_price", FieldType::Float), str("date_per", 20), calc("norm_haghighi", FieldType::String, 20),
             str("haghighi_kharid", 20), str("haghighi_kharid_tedad", 20), str("haghighi_forush", 20),
             str("haghighi_forush_tedad", 20), integer("closing_price"), str("tclose", 15), str("PE", 10),
             str("nav", 10), str("hoghughi_kharid", 20), str("hoghughi_kharid_tedad", 20),
             str("hoghughi_forush", 20), str("hoghughi_forush_tedad", 20), str("PS", 10)});

    declare(majmaClientDataSet,
            {str("namad", 30), str("name", 60), str("type", 100), str("dastur", 150), str("date", 11),
             integer("intDate"), str("address", 200), str("time", 20), str("detail", 500), str("url", 200),
             str("url_pdf", 200)});

    // The screening fields, in their order.
    std::vector<FieldDef> t = {
        icalc("ttm_tick_calc", FieldType::String, 20), icalc("ttm_plus_calc", FieldType::String, 20),
        icalc("canslim_plus_calc", FieldType::String, 20), icalc("canslim_tick_calc", FieldType::String, 20),
        str("namad", 31), str("TTM_diff1", 16), str("TTM_diff2", 16), str("TTM_tick", 2), str("TTM_Plus", 2),
        integer("TTM_canCalculate"), str("CANSLIM_percent1", 16), str("CANSLIM_percent2", 16),
        str("CANSLIM_tick", 2), str("CANSLIM_Plus", 2), integer("CANSLIM_canCalculate"),
        str("TTM1", 16), str("TTM2", 16), str("TTM3", 16), str("TTM4", 16), str("TTM5", 16),
        str("CANSLIM1", 16), str("CANSLIM2", 16), str("CANSLIM3", 16), str("CANSLIM4", 16),
        str("CANSLIM_percent3", 16), str("CANSLIM_percent4", 16), str("tadil_tick", 2), str("tadil_plus", 2),
        icalc("tadil_tick_calc", FieldType::String, 50), icalc("tadil_plus_calc", FieldType::String, 30),
        str("type_tolidi", 20), str("type_khadamati", 20)};
    // Appends ten fields, tadil_plus_10, tadil_plus_20 and so on up to tadil_plus_100, between the
    // fixed fields above and the rest below.
    for (int p = 10; p <= 100; p += 10)
        t.push_back(FieldDef::string(QStringLiteral("tadil_plus_%1").arg(p), 20));
    const std::vector<FieldDef> rest = {
        icalc("type_calc", FieldType::String, 20),
        FieldDef::lookup(QStringLiteral("url_look"), FieldType::String, 200, QStringLiteral("namad"), &companyCTbl,
                         QStringLiteral("namad"), QStringLiteral("eng_url")),
        str("market", 11), str("industry", 45), icalc("rection_calc", FieldType::String, 30), str("rection", 3),
        str("rection_diff", 16), str("tadil_diff", 20), icalc("tadil_diff_calc", FieldType::String, 16),
        FieldDef::lookup(QStringLiteral("pe_positionLook"), FieldType::String, 2, QStringLiteral("namad"), &companyCTbl,
                         QStringLiteral("namad"), QStringLiteral("pe_position")),
        str("extra_ttm", 1), str("extra_canslim", 1),
        FieldDef::lookup(QStringLiteral("shenavarLook"), FieldType::String, 6, QStringLiteral("namad"), &companyCTbl,
                         QStringLiteral("namad"), QStringLiteral("shenavar")),
        str("maxprd_cur_per_month_diff", 15), icalc("rection_diff_calc", FieldType::String, 16),
        icalc("rection_diff_calc2", FieldType::Float), icalc("tadil_diff_calc2", FieldType::Float),
        str("companyType", 2), str("nav", 20), str("pnav", 20), calc("nav_calc", FieldType::String, 20),
        calc("pnav_calc", FieldType::String, 20), icalc("nav_calc2", FieldType::Integer),
        icalc("pnav_calc2", FieldType::Integer)};
    t.insert(t.end(), rest.begin(), rest.end());
    // Field order in the dataset is exactly the order of t; only namad is marked required.
    for (FieldDef &def : t) {
        if (def.name == QLatin1String("namad"))
            def.required = true;
        TessavarClientDataSet.AddField(def);
    }

    declare(myBasketVirTbl, {str("namad", 20), FieldDef::data(QStringLiteral("enabled"), FieldType::Boolean),
                             str("url", 200)});
    // Adds the ten fields Field00 to Field09, each up to 100 characters.
    for (int i = 0; i <= 9; ++i)
        myBasketVirTbl.AddField(FieldDef::string(QStringLiteral("Field0%1").arg(i), 100));
    myBasketVirTbl.AddIndex(QStringLiteral("namad"), QStringLiteral("namad"));
    myBasketVirTbl.AddIndex(QStringLiteral("field00"), QStringLiteral("Field00"));
    // Of the two indexes, only the namad one orders the basket table by default.
    myBasketVirTbl.SetIndexFieldNames(QStringLiteral("namad"));
}

void TDmServer::hookEvents()
{
    companyCTbl.SetOnFilterRecord([this](qdata::DataSet &d) { return companyCTblFilterRecord(d); });
    TessavarClientDataSet.SetOnCalcRecord([this](qdata::DataSet &d) { return TessavarClientDataSetCalcRecord(d); });
    TessavarClientDataSet.SetOnFilterRecord([this](qdata::DataSet &d) { return TessavarClientDataSetFilterRecord(d); });
    SeasonClientDataSet.SetOnCalcFields([this](qdata::DataSet &d) { SeasonClientDataSetCalcFields(d); });
    Trade2ClientDataSet.SetOnCalcFields([this](qdata::DataSet &d) { Trade2ClientDataSetCalcFields(d); });
    majmaClientDataSet.SetOnFilterRecord([this](qdata::DataSet &d) { return majmaClientDataSetFilterRecord(d); });
    // The finance dataset reuses the majma filter, so both are filtered by the same rule.
    financeClientDataSet.SetOnFilterRecord([this](qdata::DataSet &d) { return majmaClientDataSetFilterRecord(d); });
}

void TDmServer::DataModuleCreate()
{
    // Host fail-over: one of the two orders at random, the first host whose
    // isServerUpdated answers true wins.
    const QStringList &hosts = drawHostList() == 1 ? HostName1 : HostName2;
    int winner = -1;
    for (int i = 0; i < hosts.size(); ++i) {
        // Closing at the top of every pass also tidies up after an attempt that threw midway with
        // the connection still open.
        SQLConnection.close();
        SQLConnection.setHostName(hosts.at(i));
        try {
            // A host that will not open is skipped and the loop moves on to the next entry.
            if (!SQLConnection.open())
                continue;
            TServerMethods1Client client(&SQLConnection);
            // Only a true answer keeps the connection open and records the host. A false answer
            // closes it and moves on; an exception is dropped by the catch below.
            if (client.isServerUpdated()) {
                host = hosts.at(i);
                winner = i;
                break;
            }
            SQLConnection.close();
        } catch (const std::exception &) {
            // An unreachable host is skipped without a message.
        }
    }

    // A winner at index 0, 1 or 2 shows the first three characters of its entry. A winner at index
    // 3, or no winner at all, shows no code. With no winner, host keeps whatever value it had
    // before.
    const QString serverCode = (winner >= 0 && winner <= 2) ? host.left(3) : QString();
    if (mainFrm)
        mainFrm->setServerPanelText(QStringLiteral("ارتباط با سرور: ") + mainFrm->Server_type + QStringLiteral(" ")
                                    + serverCode);

    // value(1) returns an empty string instead of failing if the list is shorter than two entries.
    const QString primaryAddress = HostName1.value(1);
    SQLConnection1.setHostName(primaryAddress);
    SQLConnection2.setHostName(primaryAddress);
    // When the chosen host is the primary address, the direct-write probe below is skipped.
    if (host == primaryAddress)
        return;

    // The direct-write connection is tested once; when it fails, the account
    // and support hot spots are marked unavailable.
    SQLConnection1.close();
    // The connection is opened only as a test and closed at once; later direct calls open it again
    // themselves.
    const bool ok = SQLConnection1.open();
    SQLConnection1.close();
    if (!ok && mainFrm)
        mainFrm->markDirectWritesUnavailable();
}
