#pragma once

#include <QtGlobal>

namespace qdata {

class DataSet;

// Switches a dataset's filter for a scope and puts it back afterwards.
// With filtered true the filter is switched off and on, so the filter event
// runs again with the keys of this moment. At the end the filter returns to
// the state it had before (switched on again, it runs once more); a filter
// event that raises then leaves the filter off.
class FilterScope
{
public:
    explicit FilterScope(DataSet &dataSet, bool filtered = true);
    ~FilterScope();
    Q_DISABLE_COPY_MOVE(FilterScope)

private:
    DataSet &m_dataSet;
    bool m_was;
};

} // namespace qdata
