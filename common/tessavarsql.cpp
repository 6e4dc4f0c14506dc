/*
 * Builds the screening WHERE text from the criteria flags by string concatenation in three groups.
 * A holds the TTM and CANSLIM pieces, T holds the tadil and rection pieces, and the pnav piece N
 * changes how T joins A. setTessavarPairs() then gives names only to the parameters that occur in
 * the final condition. enumerateTessavarSql() runs the builder over every flag combination, period
 * and percent, so the server can hold the exact set of texts it accepts.
 */
#include "tessavarsql.h"

#include <QSet>

namespace {

const QString kDash = QStringLiteral("'-'");

// Periods "0" to "3" ask for the last one to four quarters, and any other text adds nothing. For
// "1" the result holds two percent checks and then two locate checks on canslim1 and canslim2, all
// joined by "and" inside one pair of parentheses.
QString canslimPiece(const QString &period)
{
    int quarters = 0;
    if (period == QLatin1String("0"))
        quarters = 1;
    else if (period == QLatin1String("1"))
        quarters = 2;
    else if (period == QLatin1String("2"))
        quarters = 3;
    else if (period == QLatin1String("3"))
        quarters = 4;
    else
        return QString();

    QStringList parts;
    for (int q = 1; q <= quarters; ++q)
        parts << QStringLiteral("(canslim_percent%1>=:canslim_percentV)").arg(q);
    for (int q = 1; q <= quarters; ++q)
        parts << QStringLiteral("(locate(") + kDash + QStringLiteral(",canslim%1)=0)").arg(q);
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" and ")) + QStringLiteral(")");
}

// Joins a new tadil piece to the group: "(" + P + ")" or "(" + T + ") and (" + P + ")".
void joinTadil(QString &T, const QString &piece)
{
    if (T.isEmpty())
        T = QStringLiteral("(") + piece + QStringLiteral(")");
    else
        T = QStringLiteral("(") + T + QStringLiteral(") and (") + piece + QStringLiteral(")");
}

} // namespace

QString make_tessavar_sql(const TessavarCriteria &c, bool *selectOnePeriod)
{
    QString A;
    if (c.ttmTick)
        A += QStringLiteral(" and (ttm_tick=:prm1)");
    if (c.ttmPlus)
        A += QStringLiteral(" and (TTM_diff1>=:TTM_diff1) ");
    if (c.canslimTick)
        A += canslimPiece(c.canslimPeriod);
    if (c.canslimPlus)
        A += QStringLiteral(" and (canslim_plus=:prm1)");
    // Every A piece begins with " and", so dropping four characters removes the first joiner.
    // ttmTick alone gives " (ttm_tick=:prm1)", with its leading space.
    A = A.mid(4);

    QString T;
    QString F;
    QString G;
    // F and G are added only in the branch without chk_nav. With chk_nav the tick alternatives
    // come from the pnav piece instead.
    if (c.tadilTick) {
        T = QStringLiteral("(Tadil_diff>=:Tadil_diff)");
        F = QStringLiteral(" or (tadil_tick=:prm2)");
        G = QStringLiteral(" or (tadil_tick=:prm3) or (tadil_tick=:prm4) or (tadil_tick=:prm5)");
    }
    if (c.tadilPlus) {
        QString P = QStringLiteral(" ((type_khadamati=:prm1) and (tadil_plus=:prm1))");
        if (c.onePrd)
            P += QStringLiteral(" or ((type_tolidi=:prm1) and (tadil_plus=:prm1))");
        else
            P += QStringLiteral(" or ((type_tolidi=:prm1) and (tadil_plus_") + c.multiPrdPercent
                 + QStringLiteral("=:prm1))");
        joinTadil(T, P);
    }
    if (c.rection)
        joinTadil(T, QStringLiteral(" ((type_tolidi=:prm1) and (rection_diff>=:rection_diff)) or (type_khadamati=:prm1) "));

    // With chk_nav, a row passes the tadil group when it meets T or the pnav piece, and a
    // non-empty A is still joined with "and".
    if (!T.isEmpty() && c.chk_nav) {
        const QString N = QStringLiteral(" ((pnav is null) or (pnav='') or (cast(pnav as signed)<=:pnav)) and ((tadil_tick=:prm2) or (tadil_tick=:prm5)) ");
        if (A.isEmpty())
            A = QStringLiteral("(") + T + QStringLiteral(") or (") + N + QStringLiteral(")");
        else
            A = A + QStringLiteral(" and ((") + T + QStringLiteral(") or (") + N + QStringLiteral("))");
    } else if (!T.isEmpty()) {
        T = QStringLiteral("(") + T + QStringLiteral(")") + F + G;
        if (A.isEmpty())
            A = QStringLiteral("(") + T + QStringLiteral(")");
        else
            A = A + QStringLiteral(" and (") + T + QStringLiteral(")");
    } else if (c.chk_nav) {
        // Without T, rows with a null or empty pnav pass outright. Other rows need both the limit
        // and a tadil_tick of prm2 or prm5. The piece above instead applies the tick test to every
        // row.
        const QString N = QStringLiteral(" (pnav is null) or (pnav='') or ((cast(pnav as signed)<=:pnav) and ((tadil_tick=:prm2) or (tadil_tick=:prm5))) ");
        if (A.isEmpty())
            A = QStringLiteral("(") + N + QStringLiteral(")");
        else
            A = QStringLiteral("(") + A + QStringLiteral(") and (") + N + QStringLiteral(")");
    }

    // rection and chk_nav do not count here. With only those on, the caller is still told that
    // none of the six main criteria is set.
    const bool none = !(c.ttmTick || c.ttmPlus || c.canslimTick || c.canslimPlus || c.tadilTick || c.tadilPlus);
    if (selectOnePeriod)
        *selectOnePeriod = none;
    return A;
}

QString tessavarStatement(const QString &condition)
{
    // A non-empty condition follows "where" with no separator. Builder output starts with a space
    // or "(", so "where(" can occur.
    if (condition.isEmpty())
        return QStringLiteral("select * from tessavar\r\norder by namad");
    return QStringLiteral("select * from tessavar\r\nwhere") + condition + QStringLiteral("\r\norder by namad");
}

const QStringList &tessavarPairNames()
{
    // The order is shared with the value list in setTessavarPairs(): pair i gets name i and value
    // i.
    static const QStringList names = {
        QStringLiteral("prm1"), QStringLiteral("prm2"), QStringLiteral("prm3"), QStringLiteral("prm4"),
        QStringLiteral("prm5"), QStringLiteral("canslim_percentV"), QStringLiteral("TTM_diff1"),
        QStringLiteral("Tadil_diff"), QStringLiteral("rection_diff"), QStringLiteral("pnav")};
    return names;
}

void setTessavarPairs(QList<ParamPair> &pairs, const QString &condition, const TessavarThresholds &t)
{
    const QStringList values = {
        QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("-2"), QStringLiteral("-3"), QStringLiteral("-5"),
        QString::number(t.canslimPercent), QString::number(t.ttmDiff), QString::number(t.tadilDiff),
        QString::number(t.rectionDiff),
        // The limit travels as a bare number: the server binds it as one.
        QString::number(t.pnavLimit)};
    const QStringList &names = tessavarPairNames();
    // Short lists are padded so that all ten slots exist. Pairs past the tenth are left untouched.
    while (pairs.size() < names.size())
        pairs.append(ParamPair());
    for (int i = 0; i < names.size(); ++i) {
        // A plain case-sensitive substring test on the whole condition, covering column names as
        // well as placeholders.
        if (condition.contains(names.at(i), Qt::CaseSensitive))
            pairs[i] = ParamPair(names.at(i), values.at(i));
        else
            pairs[i].first.clear();
    }
}

void clearTessavarPairNames(QList<ParamPair> &pairs)
{
    // Slots 0 and 1 (prm1, prm2) keep their names. Slots 2 to 9 lose theirs, and slots past ten
    // are not touched.
    for (int i = 2; i < pairs.size() && i < 10; ++i)
        pairs[i].first.clear();
}

bool isAllowedMultiPrdPercent(int value)
{
    return value >= 10 && value <= 100 && value % 10 == 0;
}

bool isAllowedMultiPrdPercent(const QString &value)
{
    bool ok = false;
    const int v = value.toInt(&ok);
    // The text must equal the canonical form of its number, so "030", "+30" and " 30" are refused
    // even though each converts to 30.
    return ok && value == QString::number(v) && isAllowedMultiPrdPercent(v);
}

QStringList enumerateTessavarSql()
{
    QSet<QString> seen;
    QStringList out;
    const QStringList periods = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    QStringList percents;
    for (int v = 10; v <= 100; v += 10)
        percents << QString::number(v);

    // Eight flags give 256 combinations. With four periods and eleven percent choices that makes
    // 11264 builds. The seen set drops repeats, and the output keeps the order in which texts were
    // first found.
    for (int flags = 0; flags < (1 << 8); ++flags) {
        TessavarCriteria c;
        c.ttmTick = flags & 1;
        c.ttmPlus = flags & 2;
        c.canslimTick = flags & 4;
        c.canslimPlus = flags & 8;
        c.tadilTick = flags & 16;
        c.tadilPlus = flags & 32;
        c.rection = flags & 64;
        c.chk_nav = flags & 128;
        for (const QString &period : periods) {
            // prd -1 stands for the one-period choice, where the builder ignores multiPrdPercent.
            // 0 to 9 pick 10 to 100.
            for (int prd = -1; prd < percents.size(); ++prd) {
                c.canslimPeriod = period;
                c.onePrd = prd < 0;
                c.multiPrdPercent = prd < 0 ? QStringLiteral("30") : percents.at(prd);
                const QString sql = tessavarStatement(make_tessavar_sql(c));
                if (!seen.contains(sql)) {
                    seen.insert(sql);
                    out << sql;
                }
            }
        }
    }
    return out;
}

QStringList tessavarNumericParams()
{
    // Only the threshold names are listed. prm1 to prm5 carry the fixed codes 1, -1, -2, -3 and -5
    // from setTessavarPairs().
    return {QStringLiteral("canslim_percentV"), QStringLiteral("TTM_diff1"), QStringLiteral("Tadil_diff"),
            QStringLiteral("rection_diff"), QStringLiteral("pnav")};
}
