/*
 * Holds the program's single set of trading-flow normalisers and fills it from the first row of
 * the trading-flow range query.
 */
#include "client/company/proptradeflow.h"

#include "platform/data/dataset.h"

#include <cmath>
#include <exception>

TradeFlowNormalisers &InsIndValues()
{
    // Created on the first call and shared by every caller for the rest of the run.
    static TradeFlowNormalisers values;
    return values;
}

bool takeTradeFlowRange(qdata::DataSet &range, TradeFlowNormalisers &into)
{
    if (!range.Active() || range.IsEmpty())
        return false;
    range.First();
    const qdata::Field *sum = range.FindField(u"sum_haghighi_net");
    const qdata::Field *maxP = range.FindField(u"max_last_price");
    const qdata::Field *minP = range.FindField(u"min_last_price");
    if (!sum || !maxP || !minP || sum->IsNull() || maxP->IsNull() || minP->IsNull())
        return false;
    try {
        const double s = sum->AsFloat();
        // Prices arrive as whole numbers; a fractional one is rounded like the
        // classic integer conversion does.
        const qint64 hi = qint64(std::nearbyint(maxP->AsFloat()));
        const qint64 lo = qint64(std::nearbyint(minP->AsFloat()));
        // Assigned only after all three reads succeed, so a conversion that throws leaves into
        // unchanged.
        into.sum_haghighi_net = s;
        into.max_p = hi;
        into.min_p = lo;
    } catch (const std::exception &) {
        return false;
    }
    return true;
}
