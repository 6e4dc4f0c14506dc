#include "client/core/dmserver.h"

// Calculated fields of the quarterly and trade datasets, and the meetings filter.
void TDmServer::SeasonClientDataSetCalcFields(qdata::DataSet &)
{
}

void TDmServer::Trade2ClientDataSetCalcFields(qdata::DataSet &)
{
}

bool TDmServer::majmaClientDataSetFilterRecord(qdata::DataSet &)
{
    return true;
}
