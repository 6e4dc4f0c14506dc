#pragma once

#include "platform/data/dataset.h"

namespace qdata {

// Replaces a dataset's calculation event for a scope (an empty event unhooks
// it) and hooks the previous one back afterwards.
class CalcEventScope
{
public:
    CalcEventScope(DataSet &dataSet, CalcFieldsEvent event);
    ~CalcEventScope();
    Q_DISABLE_COPY_MOVE(CalcEventScope)

private:
    DataSet &m_dataSet;
    CalcFieldsEvent m_saved;
};

} // namespace qdata
