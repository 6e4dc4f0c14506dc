#include "client/core/dm.h"
#include "client/core/dmserver.h"

#include "client/screening/companyfilterkeys.h"

// The company list's filter: which record is the current company, decided by
// the first showing window in a fixed order (companyfilterkeys.h).
bool TDmServer::companyCTblFilterRecord(qdata::DataSet &dataSet)
{
    const qdata::Field *namad = dataSet.FindField(u"namad");
    return companyfilter::acceptsSymbol(namad ? namad->AsString() : QString());
}

// The local company table's filter: the same key, from the same windows.
bool TDm::companyTblFilterRecord(qdata::DataSet &dataSet)
{
    const qdata::Field *namad = dataSet.FindField(u"namad");
    return companyfilter::acceptsSymbol(namad ? namad->AsString() : QString());
}
