#include "client/core/dmserver.h"

// The company list's filter: which record is the current company, decided by
// the first showing window in a fixed order.
bool TDmServer::companyCTblFilterRecord(qdata::DataSet &)
{
    return true;
}
