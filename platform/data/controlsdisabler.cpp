#include "controlsdisabler.h"

#include "dataset.h"

namespace qdata {

ControlsDisabler::ControlsDisabler(DataSet &dataSet) : m_dataSet(dataSet)
{
    m_dataSet.DisableControls();
}

ControlsDisabler::~ControlsDisabler()
{
    try {
        m_dataSet.EnableControls();
    } catch (...) {
        // a view that fails to refresh must not end the program from a destructor
    }
}

} // namespace qdata
