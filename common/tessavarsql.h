#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The screening query: the WHERE condition built from the screening criteria,
// the ten parameter pairs that go with it, and every condition the builder can
// produce (the server accepts exactly those).

struct TessavarCriteria
{
    bool ttmTick = false;
    bool ttmPlus = false;
    bool canslimTick = false;
    bool canslimPlus = false;
    bool tadilTick = false;
    bool tadilPlus = false;
    bool onePrd = true;
    QString multiPrdPercent = QStringLiteral("30");
    QString canslimPeriod = QStringLiteral("0");
    bool rection = false;
    bool chk_nav = false;
};

// The condition text, possibly empty. `selectOnePeriod` is set to true when none
// of the six main criteria is on (the window then checks its one-period choice).
QString make_tessavar_sql(const TessavarCriteria &c, bool *selectOnePeriod = nullptr);

// The full statement for a condition.
QString tessavarStatement(const QString &condition);

// Values of the thresholds that travel as parameters.
struct TessavarThresholds
{
    int canslimPercent = 40; // SpinEdit1
    int ttmDiff = 10;        // SpinEdit3
    int tadilDiff = 40;      // SpinEdit4
    int rectionDiff = 10;    // SpinEdit5
    int pnavLimit = 50;      // 200 minus the track bar's position
};

using ParamPair = QPair<QString, QString>;

// Sets the ten pairs for a condition: a name that occurs in the condition gets
// its name and value; an absent name gets an empty name and keeps the value the
// pair held before.
void setTessavarPairs(QList<ParamPair> &pairs, const QString &condition, const TessavarThresholds &t);

// After a query the names of pairs 3 to 10 are emptied.
void clearTessavarPairNames(QList<ParamPair> &pairs);

// The names of the ten pairs, in order.
const QStringList &tessavarPairNames();

// The allowed values of the multi-period percentage (the column "tadil_plus_N").
bool isAllowedMultiPrdPercent(const QString &value);
bool isAllowedMultiPrdPercent(int value);

// Every distinct statement the builder can produce, and the parameter names the
// server binds as numbers.
QStringList enumerateTessavarSql();
QStringList tessavarNumericParams();
