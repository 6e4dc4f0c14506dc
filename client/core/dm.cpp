#include "client/core/dm.h"

#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/errors.h"
#include "common/settings.h"
#include "platform/mysql/connection.h"

#include <QFile>

using qdata::FieldDef;
using qdata::FieldType;

namespace {

FieldDef str(const char *name, int size)
{
    return FieldDef::string(QString::fromLatin1(name), size);
}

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
    industryTbl.SetSource([this] { return run(QStringLiteral("select * from industries"), {}); });
    companyTbl.SetSource([this] { return run(QStringLiteral("select * from companies"), {}); });
    seasonQry.SetSource([this] { return run(seasonQrySQL, seasonQryParams); });
    prdQry.SetSource([this] { return run(prdQrySQL, prdQryParams); });
    tessavarQry.SetSource([this] { return run(tessavarQrySQL, tessavarQryParams); });
    tradeQry.SetSource([this] { return run(tradeQrySQL, tradeQryParams); });
    UniQuery1.SetSource([this] { return run(UniQuery1SQL, UniQuery1Params); });

    companyTbl.AddIndex(QStringLiteral("industry"), QStringLiteral("industry"));
    companyTbl.SetIndexName(QStringLiteral("industry"));
    companyTbl.SetMasterSource(&industryTbl);
    companyTbl.SetMasterFields(QStringLiteral("name"));
    companyTbl.SetDetailFields(QStringLiteral("industry"));

    for (const FieldDef &def : {str("code", 5), str("name", 45)})
        industryVirTbl.AddField(def);
    for (const FieldDef &def :
         {str("code", 12), str("industry", 45), str("latin_namad", 25), str("namad", 12), str("name", 50)})
        companyVirTbl.AddField(def);
    companyVirTbl.SetMasterSource(&industryTbl);
    companyVirTbl.SetMasterFields(QStringLiteral("name"));
    companyVirTbl.SetDetailFields(QStringLiteral("industry"));
}

TDm::~TDm() = default;

void TDm::DataModuleCreate()
{
    if (mainFrm && mainFrm->Server_type == QLatin1String("Local"))
        OpenConnection();
    else
        CloseConnection();
}

qmysql::ConnectParams TDm::connectParams()
{
    qmysql::ConnectParams p;
    p.host = Settings::value(QStringLiteral("Local/Host"), QStringLiteral("127.0.0.1"));
    p.port = Settings::intValue(QStringLiteral("Local/Port"), 3306);
    p.socket = Settings::value(QStringLiteral("Local/Socket"));
    p.user = Settings::value(QStringLiteral("Local/User"));
    p.database = Settings::value(QStringLiteral("Local/Database"), QStringLiteral("vuduvavu"));
    p.connectTimeoutSec = Settings::intValue(QStringLiteral("Local/ConnectTimeoutSec"), 5);
    const QString passwordFile = Settings::value(QStringLiteral("Local/PasswordFile"));
    if (!passwordFile.isEmpty()) {
        if (!Settings::checkPrivate(passwordFile))
            throw QuarvelError(QStringLiteral("The local database's password file must be readable by its owner only."));
        QFile f(passwordFile);
        if (!f.open(QIODevice::ReadOnly))
            throw QuarvelError(QStringLiteral("The local database's password file cannot be read."));
        p.password = QString::fromUtf8(f.readLine()).trimmed();
    }
    return p;
}

void TDm::OpenConnection()
{
    if (m_connection->isOpen())
        return;
    const qmysql::ConnectParams params = connectParams();
    qmysql::Error error;
    if (!m_connection->open(params, &error)) {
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
    return {&industryTbl, &companyTbl, &seasonQry, &prdQry, &tessavarQry, &tradeQry, &UniQuery1};
}

void TDm::OpenAll()
{
    OpenConnection();
    for (qdata::DataSet *ds : tablesAndQueries()) {
        if (!ds->Active())
            ds->Open();
    }
}

qdata::ResultSet TDm::run(const QString &sql, const qmysql::Params &params)
{
    OpenConnection();
    qdata::ResultSet result;
    qmysql::Error error;
    if (!m_connection->query(sql, params, &result, &error)) {
        // A lost link leaves the connection closed, so the next open tries again.
        if (error.isConnectionLost())
            m_connection->close();
        throw QuarvelError(localFailure(error));
    }
    return result;
}
