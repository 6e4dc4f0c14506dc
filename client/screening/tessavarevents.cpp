#include "client/core/dmserver.h"

// The screening marks and the screening filter.
void TDmServer::TessavarClientDataSetCalcFields(qdata::DataSet &)
{
}

bool TDmServer::TessavarClientDataSetFilterRecord(qdata::DataSet &)
{
    return true;
}
