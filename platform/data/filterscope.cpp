#include "filterscope.h"

#include "dataset.h"

namespace qdata {

FilterScope::FilterScope(DataSet &dataSet, bool filtered) : m_dataSet(dataSet), m_was(dataSet.Filtered())
{
    m_dataSet.SetFiltered(false);
    if (filtered)
        m_dataSet.SetFiltered(true);
}

FilterScope::~FilterScope()
{
    try {
        if (m_dataSet.Filtered() != m_was)
            m_dataSet.SetFiltered(m_was);
    } catch (...) {
        // SetFiltered leaves the filter off when the event fails; nothing more to undo.
    }
}

} // namespace qdata
