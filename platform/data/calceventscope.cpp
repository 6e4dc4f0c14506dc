/*
 * Swaps a dataset's calculation event in for the object's lifetime, then moves the saved one back.
 */
#include "calceventscope.h"

namespace qdata {

CalcEventScope::CalcEventScope(DataSet &dataSet, CalcFieldsEvent event)
    : m_dataSet(dataSet), m_saved(dataSet.OnCalcFields())
{
    m_dataSet.SetOnCalcFields(std::move(event));
}

CalcEventScope::~CalcEventScope()
{
    m_dataSet.SetOnCalcFields(std::move(m_saved));
}

} // namespace qdata
