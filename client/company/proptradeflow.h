#pragma once

#include <QtGlobal>

namespace qdata {
class DataSet;
}

// The trading-flow normalisers over the last 365 days, written by the hub
// before it opens the trading-flow window, read by that window and by the
// trade dataset's calculated fields (norm_haghighi). The trading-flow window
// takes its opening period from periodIndex.
struct TradeFlowNormalisers
{
    double sum_haghighi_net = 0;  // sum of the individual net volumes
    qint64 max_p = 0;             // highest closing price
    qint64 min_p = 0;             // lowest closing price
    int periodIndex = 3;          // item of the window's period box ComboBox3; the hub selects 4 (one year)
};

// The program's one set of values (the trading-flow window's public fields).
TradeFlowNormalisers &InsIndValues();

// Reads the aggregate row of the trading-flow range query (columns
// sum_haghighi_net, max_last_price, min_last_price) into `into`. Returns false
// and leaves `into` unchanged when the dataset has no row or any of the three
// is null or not a number.
bool takeTradeFlowRange(qdata::DataSet &range, TradeFlowNormalisers &into);
