#pragma once

#include "platform/data/resultset.h"

namespace qdata {

// Where a dataset's rows come from: a server method, a local query, a test.
// fetch() runs the request and returns the whole result; it raises on failure
// (the dataset's Open passes the error on unchanged and stays closed).
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual ResultSet fetch() = 0;
};

} // namespace qdata
