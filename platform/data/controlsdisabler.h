#pragma once

#include <QtGlobal>

namespace qdata {

class DataSet;

// DisableControls for a scope: views and details wait, then refresh once.
class ControlsDisabler
{
public:
    explicit ControlsDisabler(DataSet &dataSet);
    ~ControlsDisabler();
    Q_DISABLE_COPY_MOVE(ControlsDisabler)

private:
    DataSet &m_dataSet;
};

} // namespace qdata
